// Registers, once per test program, a plugin object whose host is the scripted fake.
#pragma once

#include <gtest/gtest.h>

#include "FakeServicesHost.h"

// Hands the plugin a fresh fake host before every test.
class FarServicesTest : public ::testing::Test {
protected:
  void SetUp() override;
  TFakeServicesHost& Host() { return TFakeServicesHost::Get(); }
  // Serves the plugin from Info (the stand-in host's tables) instead of the fake.
  static void UseHost(const PluginStartupInfo& Info);
};

// The identity of the plugin object the tests register.
inline constexpr GUID TestPluginGuid{0x1234, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
