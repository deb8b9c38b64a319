// Windows has no ending signals for the host to catch: nothing is watched.
#include "standin/host/RemoveOnSignal.h"

RemoveOnSignal::RemoveOnSignal(const std::filesystem::path&) {}

RemoveOnSignal::~RemoveOnSignal() = default;
