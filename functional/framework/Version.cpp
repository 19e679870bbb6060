/*
 * Copies the version numbers from versionblock into the globals declared in Version.h, keeping the
 * low 16 bits of the file build and cutting privateBuild to fit.
 */
#include "functional/framework/Version.h"

#include "functional/framework/Trace.h"
#include "functional/framework/VersionBlock.h"

#include <cstring>

uint32_t productVersion = 0;
uint32_t productVersionLow = 0;
uint32_t buildNumber = 0;
char privateBuild[32] = {};

bool getZK3Version()
{
    TraceScope scope("getZK3Version");
    productVersion = versionblock::productVersionHigh;
    productVersionLow = versionblock::productVersionLow;
    // Only the low 16 bits survive; a fileBuild of 0x00012345 gives 0x2345.
    buildNumber = versionblock::fileBuild & 0xFFFFu;
    // Longer texts are cut so that the field always keeps its NUL.
    size_t length = std::strlen(versionblock::privateBuild);
    if (length >= sizeof privateBuild)
        length = sizeof privateBuild - 1;
    std::memcpy(privateBuild, versionblock::privateBuild, length);
    privateBuild[length] = '\0';
    return true;
}
