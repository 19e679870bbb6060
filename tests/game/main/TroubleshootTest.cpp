/*
 * Checks how troubleshoot settings are read from the process-wide registry store and how a texture
 * limit is picked for hardware and software devices. readTroubleshootSettings reads through
 * readTroubleshootValue and also sets agpSettingInUse, while agpForcedOff overrides the stored AGP
 * value. The store outlives the test, so the first test writes the defaults back at its end.
 */
#include "game/main/DisplayDevice.h"

#include "functional/render/D3DDriver.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr const char* editorKey = "Software\\Trovik\\ZK3Editor";
constexpr const char* troubleshootKey = "Software\\Trovik\\ZK3Editor\\Troubleshoot";

void setNumber(platform::RegistryStore& store, const char* name, uint32_t value)
{
    // Each value is stored as a 4-byte Number32 entry.
    store.setValue(troubleshootKey, name, platform::RegistryType::Number32, &value, 4);
}

} // namespace

TEST(Troubleshoot, a_missing_subkey_gives_the_defaults_and_is_not_created)
{
    platform::RegistryStore& store = platform::RegistryStore::current();
    // The process-wide store must be this program's private one, never the user's.
    const char* privatePath = std::getenv("ZK3_REGISTRY");
    ASSERT_NE(privatePath, nullptr);
    ASSERT_EQ(store.path(), privatePath);
    // Only the parent key is made, so the first read finds no Troubleshoot subkey at all.
    ASSERT_TRUE(store.createKey(editorKey, ""));
    agpForcedOff = false;
    TroubleshootSettings s = readTroubleshootSettings(readTroubleshootValue);
    EXPECT_EQ(s.textureLimit, INT32_MIN);
    EXPECT_FALSE(s.enableAGP);
    EXPECT_TRUE(s.enableLVM);
    EXPECT_TRUE(s.enableMouseUpdate);
    EXPECT_FALSE(s.forceSoftwareMode);
    EXPECT_TRUE(s.enableViewports);
    EXPECT_FALSE(agpSettingInUse);
    EXPECT_FALSE(store.keyExists(troubleshootKey));

    // Values that are not 32-bit numbers keep their defaults; a forced-off AGP wins.
    ASSERT_TRUE(store.createKey(troubleshootKey, ""));
    setNumber(store, "TextureLimit", 500);
    setNumber(store, "EnableAGP", 1);
    setNumber(store, "EnableLVM", 0);
    // Text "0" counts its terminator in its two bytes. It and the 2-byte binary value are the
    // wrong type, so both keep their defaults.
    store.setValue(troubleshootKey, "EnableViewports", platform::RegistryType::Text, "0", 2);
    uint8_t shortValue[2] = {0, 0};
    store.setValue(troubleshootKey, "EnableMouseUpdate", platform::RegistryType::Binary, shortValue, 2);
    s = readTroubleshootSettings(readTroubleshootValue);
    EXPECT_EQ(s.textureLimit, 500);
    EXPECT_TRUE(s.enableAGP);
    EXPECT_TRUE(agpSettingInUse);
    EXPECT_FALSE(s.enableLVM);
    EXPECT_TRUE(s.enableViewports);
    EXPECT_TRUE(s.enableMouseUpdate);
    // With agpForcedOff set, the stored EnableAGP of 1 is ignored and the AGP setting is not
    // marked in use.
    agpForcedOff = true;
    s = readTroubleshootSettings(readTroubleshootValue);
    EXPECT_FALSE(s.enableAGP);
    EXPECT_FALSE(agpSettingInUse);
    agpForcedOff = false;

    // The store outlives the test, and the device tests after it in one
    // program make no accelerated device under these settings: the defaults go back.
    setNumber(store, "TextureLimit", 0x80000000u);
    setNumber(store, "EnableAGP", 0);
    setNumber(store, "EnableLVM", 1);
    s = readTroubleshootSettings(readTroubleshootValue);
    EXPECT_EQ(s.textureLimit, INT32_MIN);
    EXPECT_FALSE(s.enableAGP);
    EXPECT_TRUE(s.enableLVM);
}

TEST(Troubleshoot, texture_limit_per_device)
{
    struct Case {
        int32_t setting;
        uint32_t hardware, software;
    } cases[] = {{INT32_MIN, 0x80000000u, 1000}, {500, 500, 500}, {5000, 5000, 1000}, {-1, 0xFFFFFFFFu, 0xFFFFFFFFu}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(textureLimitFor(c.setting, false), c.hardware);
        EXPECT_EQ(textureLimitFor(c.setting, true), c.software);
    }
}
