#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "host/registry/ModuleLibrary.h"

// A suite that reaches the module as the host does: the library, loaded into each test's own
// host, and the factories it registered there.
class LoadedModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        library = std::make_unique<host::ModuleLibrary>(host::ModuleLibrary::DefaultPath());
    }
    void TearDown() override { library.reset(); }

    std::unique_ptr<host::ModuleLibrary> library;
};
