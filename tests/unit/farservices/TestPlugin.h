// Registers, once per test program, a plugin object whose host is the scripted fake.
#pragma once

#include <gtest/gtest.h>

#include "FakeServicesHost.h"

// Hands the plugin a fresh fake host before every test.
class FarServicesTest : public ::testing::Test {
protected:
  void SetUp() override;
  TFakeServicesHost& Host() { return TFakeServicesHost::Get(); }
};
