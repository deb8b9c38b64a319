// The plugin's fixed identifiers: released once, they never change (the host keys settings,
// menus and the plugin cache by them).
#pragma once

#include "platform/WinTypes.h"

// {c3d1038f-b6b0-4f6f-8684-8b538d86fc0b}
inline constexpr GUID PluginGuid = {
    0xc3d1038f, 0xb6b0, 0x4f6f, {0x86, 0x84, 0x8b, 0x53, 0x8d, 0x86, 0xfc, 0x0b}};
// {de640d41-701d-4fc9-86c3-b8bf2513e326}
inline constexpr GUID PluginMenuGuid = {
    0xde640d41, 0x701d, 0x4fc9, {0x86, 0xc3, 0xb8, 0xbf, 0x25, 0x13, 0xe3, 0x26}};
// {4ef7f516-3fea-48bf-9504-9129508b2708}
inline constexpr GUID ConfigMenuGuid = {
    0x4ef7f516, 0x3fea, 0x48bf, {0x95, 0x04, 0x91, 0x29, 0x50, 0x8b, 0x27, 0x08}};
