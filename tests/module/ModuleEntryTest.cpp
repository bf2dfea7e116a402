/*
 * Tests what loading the module library does to the host and what its exported function makes.
 * Loading has to register a handler factory and then a module factory, and unloading leaves both
 * entries in the registry. The exported function and the registered module factory are one and the
 * same, and creating a module through it must leak nothing when memory or a host call fails. The
 * remaining tests read the library's export table and check how loading reports a missing file or
 * a missing export.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "host/core/CallLog.h"
#include "host/registry/ModuleLibrary.h"
#include "host/registry/Registry.h"
#include "tests/module/LoadedModuleTest.h"
#include "tests/support/ExportTable.h"

namespace {

// Entries outlive the library that made them, so earlier loads in the same process may have left
// some. Starting at the count taken beforehand leaves just the new ones, in order of registration.
std::vector<std::string> RegistrationsSince(std::size_t first) {
    std::vector<std::string> out;
    const auto entries = host::Registry::Instance().Entries();
    for (std::size_t i = first; i < entries.size(); ++i) {
        out.push_back(
            (entries[i].kind == host::RegistryEntry::Kind::Module ? "module:" : "handler:") +
            entries[i].id);
    }
    return out;
}

TEST(ModuleEntryTest, LoadingRegistersEachFactoryOnceInOrderAndUnloadingWithdrawsNothing) {
    const std::size_t before = host::Registry::Instance().Entries().size();
    host::CallLog::Clear();
    host::CallLog::StartRecording();
    auto library = std::make_unique<host::ModuleLibrary>(host::ModuleLibrary::DefaultPath());
    host::CallLog::StopRecording();

    const std::vector<std::string> expected = {"handler:" + host::ToUTF8(kEventsHandlerID),
                                               "module:" + host::ToUTF8(kEventsModuleID)};
    EXPECT_EQ(RegistrationsSince(before), expected);
    // The registrations are the only registry calls the library makes while it loads.
    EXPECT_EQ(host::CallLog::Names(),
              (std::vector<std::string>{"Handler::RegisterFactory", "Module::RegisterFactory"}));

    library.reset();
    EXPECT_EQ(RegistrationsSince(before), expected);
    host::CallLog::Clear();
}

TEST_F(LoadedModuleTest, ExportAndRegisteredFactoryMakeDistinctModulesOfOneKind) {
    Module::Factory registered = host::Registry::Instance().FindModuleFactory(kEventsModuleID);
    ASSERT_NE(registered, nullptr);
    // The same function address on both paths, so the two modules below differ by their
    // identifiers and not by how they were made.
    EXPECT_EQ(registered, library->Export());

    std::unique_ptr<Module> first(library->Export()(u"first"));
    std::unique_ptr<Module> second(registered(u"second"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->GetModuleID(), u"first");
    EXPECT_EQ(second->GetModuleID(), u"second");
    // The typeid of a dereferenced pointer to a polymorphic class gives the dynamic type, so this
    // compares the concrete classes behind the two Module pointers.
    EXPECT_EQ(typeid(*first), typeid(*second));
    EXPECT_STREQ(typeid(*first).name(), "N7Nelvara12EventsModuleE");
}

TEST_F(LoadedModuleTest, FailuresWhileCreatingAModuleLeakNothing) {
    // The length forces the copy of the identifier onto the heap. A short one would fit inside the
    // string object, and the second allocation failed below would not be that copy.
    const UString id = u"a module identifier longer than the small-string buffer";
    // Read after the identifier is built, so its own memory is in both readings and cancels out.
    const auto before = host::AllocatorControl::Stats();

    // No memory for the object: null, nothing built.
    host::AllocatorControl::FailAllocation(1);
    EXPECT_EQ(library->Export()(id), nullptr);
    host::AllocatorControl::ClearFailure();

    // The base cannot copy the identifier: the failure propagates, the object's memory returns.
    host::AllocatorControl::FailAllocation(2);
    EXPECT_THROW(library->Export()(id), std::bad_alloc);
    host::AllocatorControl::ClearFailure();

    // The base constructor's host call raises.
    host::CallLog::FailCall(1);
    EXPECT_THROW(library->Export()(id), host::HostError);
    host::CallLog::ClearFailure();

    const auto after = host::AllocatorControl::Stats();
    // Blocks and bytes are read once after all three failures, so a leak in any one of them shows
    // up here.
    EXPECT_EQ(after.liveBlocks, before.liveBlocks);
    EXPECT_EQ(after.liveBytes, before.liveBytes);
}

// The library exports one function, the module factory, under the name the host looks up.
TEST(ModuleLibraryTest, TheOnlyExportIsTheModuleFactory) {
    const std::vector<std::string> names =
        testsupport::ExportedNames(host::ModuleLibrary::DefaultPath());
    // Comparing the whole list makes any additional exported symbol fail the test, as well as a
    // renamed factory.
    EXPECT_EQ(names, std::vector<std::string>{host::kCreateModuleSymbol});
}

TEST(ModuleLibraryTest, AMissingLibraryOrExportIsReportedWithThePath) {
    // Written as try and catch because the message is examined too: it has to name the path that
    // could not be loaded.
    try {
        host::ModuleLibrary missing("/nonexistent/libnelvara.so");
        FAIL() << "loaded a library that does not exist";
    } catch (const host::ModuleLoadError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/libnelvara.so"), std::string::npos);
    }
    // The host library itself is a loadable library without the module's export.
    const std::filesystem::path hostLibrary =
        std::filesystem::path(host::ModuleLibrary::DefaultPath()).parent_path() /
        host::ModuleLibrary::LibraryFileName("nelvara_host");
    EXPECT_THROW(host::ModuleLibrary{hostLibrary.string()}, host::ModuleLoadError);
}

}  // namespace
