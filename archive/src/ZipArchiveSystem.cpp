/*
 * Implements the process-wide archive system. Each open or create call checks its out-parameter,
 * clears it and rejects a null path. It then passes the archive that ZipArchive made back through
 * the out-parameter and returns whether one was made. The reference count never drops below zero,
 * and no release destroys the object. The language is held as a signed 32-bit value, so -1 can
 * mean "unset" alongside every 16-bit id.
 */
#include "ZipArchiveSystem.h"

#include "ZipArchive.h"

ZipArchiveSystem& ZipArchiveSystem::instance()
{
    // Never destroyed: archives released during static destruction still
    // reach it.
    static ZipArchiveSystem* system = new ZipArchiveSystem;
    return *system;
}

void ZipArchiveSystem::addRef()
{
    references_.fetch_add(1);
}

void ZipArchiveSystem::release()
{
    // The object itself stays; a surplus release must not drive the count negative.
    int count = references_.load();
    // On failure, compare_exchange_weak reloads count with the current value, so the loop retries
    // until it succeeds or sees zero; for example, two racing releases on a count of 1 leave it at
    // 0, not -1.
    while (count > 0 && !references_.compare_exchange_weak(count, count - 1)) {
    }
}

namespace {

// A null archive from open or create still leaves the out-parameter cleared and gives false.
bool handOut(ZipArchive* opened, Archive** archive)
{
    *archive = opened;
    return opened != nullptr;
}

} // namespace

bool ZipArchiveSystem::openArchiveForUpdate(const char* path, Archive** archive)
{
    if (!archive)
        return false;
    *archive = nullptr;
    if (!path)
        return false;
    return handOut(ZipArchive::open(path, ZipArchive::Mode::Update, *this), archive);
}

bool ZipArchiveSystem::createArchive(const char* path, Archive** archive)
{
    if (!archive)
        return false;
    *archive = nullptr;
    if (!path)
        return false;
    return handOut(ZipArchive::create(path, *this), archive);
}

bool ZipArchiveSystem::openArchive(const char* path, Archive** archive)
{
    if (!archive)
        return false;
    *archive = nullptr;
    if (!path)
        return false;
    return handOut(ZipArchive::open(path, ZipArchive::Mode::ReadOnly, *this), archive);
}

void ZipArchiveSystem::setLanguage(uint16_t languageId)
{
    language_.store(languageId);
}

std::optional<uint16_t> ZipArchiveSystem::language() const
{
    int32_t value = language_.load();
    // setLanguage only stores 0 to 65535, so the initial -1 is the only negative value.
    if (value < 0)
        return std::nullopt;
    return uint16_t(value);
}
