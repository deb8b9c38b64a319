// Whether the host runs with the rights of an administrator, which the real host's title says.
#pragma once

// True for an elevated process: root on POSIX, an elevated token on Windows (Wine's always is).
bool RunsElevated();
