// Every test of this program reads and writes a registry store of its own,
// never the user's: the process-wide store takes its path from ZK3_REGISTRY
// the first time any test (or a driver it creates) opens a key.
#include "fixtures/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

class PrivateRegistry : public testing::Environment {
public:
    void SetUp() override
    {
        folder_ = std::make_unique<TempFolder>();
        setenv("ZK3_REGISTRY", folder_->file("registry.ini").c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("ZK3_REGISTRY");
        folder_.reset();
    }

private:
    std::unique_ptr<TempFolder> folder_;
};

[[maybe_unused]] testing::Environment* const privateRegistry = testing::AddGlobalTestEnvironment(new PrivateRegistry);

} // namespace
