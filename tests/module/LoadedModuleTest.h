#pragma once

#include <gtest/gtest.h>

#include "host/registry/ModuleLibrary.h"

// A suite that reaches the module as the host does: the library, loaded once for the suite, and
// the factories it registered.
class LoadedModuleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        library = new host::ModuleLibrary(host::ModuleLibrary::DefaultPath());
    }
    static void TearDownTestSuite() {
        delete library;
        library = nullptr;
    }

    static inline host::ModuleLibrary* library = nullptr;
};
