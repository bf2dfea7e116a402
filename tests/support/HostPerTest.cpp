// The tests' main: every test runs in a host of its own, made before it starts and destroyed
// after it ends, so that no test sees what another left in the host.
#include <gtest/gtest.h>

#include <memory>

#include "host/core/Host.h"

namespace {

class HostPerTest : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override { host = std::make_unique<host::Host>(); }
    void OnTestEnd(const testing::TestInfo&) override { host.reset(); }

private:
    std::unique_ptr<host::Host> host;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new HostPerTest);
    return RUN_ALL_TESTS();
}
