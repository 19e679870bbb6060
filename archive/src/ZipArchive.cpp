/*
 * Keeps a ZIP file open read-only through libzip and layers pending changes over its committed
 * entries until commit; the changes are new bytes, deletions and a new identifier. loadCommitted
 * indexes the file's entries by path and refuses foreign, encrypted or unsupported ones. Reads
 * look in pending_ first, then in the file, and an entry is cached in kept_ on its second
 * successful read. commit writes the pending state through a second libzip handle, in place or
 * anew, then reloads. One mutex guards this state.
 */
#include "ZipArchive.h"

#include <algorithm>

#include "HexText.h"

#include "ArchiveLog.h"
#include "EmptyArchiveFile.h"
#include "MemoryEntry.h"
#include "PendingEntryWriter.h"
#include "SnapshotIterator.h"
#include "ZipArchiveSystem.h"

#include <zip.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// The end-of-central-directory record alone; anything shorter is no archive.
constexpr uintmax_t kMinArchiveSize = 22;

std::string zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Why a path cannot be an archive at all, before the ZIP reader sees it.
std::string fileProblem(const std::string& path)
{
    std::error_code error;
    // With the error-code overload, a failed status counts as not existing instead of throwing.
    auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status))
        return "no such file";
    if (std::filesystem::is_directory(status))
        return "is a folder, not an archive";
    if (!std::filesystem::is_regular_file(status))
        return "not a regular file";
    auto size = std::filesystem::file_size(path, error);
    if (error)
        return "cannot read: " + error.message();
    if (size < kMinArchiveSize)
        return "too short to be an archive";
    return {};
}

// A commit writes a temporary file beside the archive and renames it over the
// archive: through a symbolic link that would replace the link and leave the
// file it names old, so a link is followed to the file first.
std::string fileToWrite(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error))
        return path;
    // weakly_canonical resolves the links along the path; if it fails, the link's own path is
    // used.
    const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
    return error ? path : target.string();
}

// A file that no one may write is one its owner chose to keep as it is: it is
// read, never replaced, though a rename in a writable folder could replace it.
bool isReadOnlyFile(const std::string& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status))
        return false;
    using std::filesystem::perms;
    // Any write bit for owner, group or others makes the file replaceable; mode 0444 is read-only,
    // 0644 is not.
    return (status.permissions() & (perms::owner_write | perms::group_write | perms::others_write)) == perms::none;
}

// Why a file that reads fails the consistency check a commit makes; empty
// for any other failure to open it.
std::string inconsistencyText(int code)
{
    switch (code) {
    case ZIP_ER_EXISTS:
        return "two entries have the same name";
    case ZIP_ER_INCONS:
        return "a local header disagrees with the directory";
    case ZIP_ER_NOZIP:
        return "an entry's data reaches into the directory";
    default:
        return {};
    }
}

} // namespace

ZipArchive::ZipArchive(std::string path, Mode mode, const ZipArchiveSystem& system)
    : path_(std::move(path))
    , mode_(mode)
    , system_(system)
{
}

// Closes the read handle and frees the cached bytes; entries already handed out hold their own
// bytes.
ZipArchive::~ZipArchive()
{
    dropCommitted();
}

ZipArchive* ZipArchive::open(const std::string& givenPath, Mode mode, const ZipArchiveSystem& system)
{
    // Only updates follow a link, because only updates write the file back.
    const std::string path = mode == Mode::Update ? fileToWrite(givenPath) : givenPath;
    std::string problem = fileProblem(path);
    // A read-only file can still be opened for reading; only updates refuse it.
    if (problem.empty() && mode == Mode::Update && isReadOnlyFile(path))
        problem = "read-only file, not opened for writing";
    if (!problem.empty()) {
        logArchiveError(path, problem);
        return nullptr;
    }
    auto* archive = new ZipArchive(path, mode, system);
    // A failed load has already been logged inside loadCommitted; the new object is released.
    if (!archive->loadCommitted()) {
        archive->release();
        return nullptr;
    }
    return archive;
}

ZipArchive* ZipArchive::create(const std::string& givenPath, const ZipArchiveSystem& system)
{
    const std::string path = fileToWrite(givenPath);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        logArchiveError(path, "is a folder, not an archive");
        return nullptr;
    }
    if (isReadOnlyFile(path)) {
        logArchiveError(path, "read-only file, not replaced");
        return nullptr;
    }
    // open refuses missing files, so the empty file must exist first; an existing file is emptied.
    if (!writeEmptyArchiveFile(path, {})) {
        logArchiveError(path, "cannot create the archive file");
        return nullptr;
    }
    // open repeats the file checks on the new file and loads its empty state.
    return open(path, Mode::Update, system);
}

bool ZipArchive::loadCommitted()
{
    int code = 0;
    // No consistency check, for updates neither: a reader finds damage at the
    // entry itself (its CRC is checked to the end), and an archive that reads
    // can be saved, since a commit writes one it cannot update anew whole.
    zip_ = zip_open(path_.c_str(), ZIP_RDONLY, &code);
    if (!zip_) {
        logArchiveError(path_, "not a readable archive: " + zipErrorText(code));
        return false;
    }
    // A negative count (an error) skips the loop and leaves readBefore_ empty.
    const zip_int64_t count = zip_get_num_entries(zip_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(zip_, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        // A null name decodes to nothing and is refused as foreign.
        std::string name = raw ? raw : "";
        auto key = decodeEntryPath(name);
        if (!key) {
            logArchiveError(path_, "foreign archive: entry '" + printableForLog(name) + "' is not TAG/name");
            dropCommitted();
            return false;
        }
        zip_stat_t stat;
        if (zip_stat_index(zip_, zip_uint64_t(i), 0, &stat) != 0) {
            logArchiveError(path_, "damaged archive: entry '" + printableForLog(name) + "'");
            dropCommitted();
            return false;
        }
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
            logArchiveError(path_, "foreign archive: entry '" + printableForLog(name) + "' is encrypted");
            dropCommitted();
            return false;
        }
        if ((stat.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(stat.comp_method, 0)) {
            logArchiveError(path_, "foreign archive: entry '" + printableForLog(name) + "' uses an unknown compression");
            dropCommitted();
            return false;
        }
        // The first index wins; a duplicate is logged but not fatal, and its index still counts in
        // readBefore_.
        if (!committedIndex_.emplace(name, zip_uint64_t(i)).second) {
            logArchiveError(path_, "entry '" + printableForLog(name) + "' stands twice; only the first one is read");
            continue;
        }
        // committed_ keeps the file's order, which listEntries preserves.
        committed_.emplace_back(name, *key);
    }
    readBefore_.assign(std::size_t(std::max<zip_int64_t>(count, 0)), false);
    int length = 0;
    const char* comment = zip_get_archive_comment(zip_, &length, ZIP_FL_ENC_RAW);
    // No comment means no identifier; any comment that is present must be 32 hex digits.
    if (comment && length > 0) {
        committedIdentifier_ = parseIdentifierHex(std::string_view(comment, std::size_t(length)));
        if (!committedIdentifier_) {
            logArchiveError(path_, "foreign archive: the comment is not a 32-digit identifier");
            dropCommitted();
            return false;
        }
    }
    return true;
}

void ZipArchive::dropCommitted()
{
    // zip_discard closes the read handle without writing anything.
    if (zip_)
        zip_discard(zip_);
    zip_ = nullptr;
    committed_.clear();
    committedIndex_.clear();
    committedIdentifier_.reset();
    readBefore_.clear();
    kept_.clear();
    keptBytes_ = 0;
}

void ZipArchive::addRef()
{
    references_.fetch_add(1);
}

void ZipArchive::release()
{
    // fetch_sub returns the count before the decrement, so only the last release deletes.
    if (references_.fetch_sub(1) == 1)
        delete this;
}

bool ZipArchive::getIdentifier(uint8_t identifier[16])
{
    if (!identifier)
        return false;
    std::lock_guard lock(mutex_);
    // With neither identifier set, the zero-initialised array is copied out.
    std::array<uint8_t, 16> value{};
    // A pending identifier wins over the committed one until commit or rollback.
    if (pendingIdentifier_)
        value = *pendingIdentifier_;
    else if (committedIdentifier_)
        value = *committedIdentifier_;
    std::memcpy(identifier, value.data(), value.size());
    return true;
}

bool ZipArchive::setIdentifier(const uint8_t identifier[16])
{
    // Read-only archives refuse; the value takes effect only on commit.
    if (!identifier || mode_ != Mode::Update)
        return false;
    std::lock_guard lock(mutex_);
    std::array<uint8_t, 16> value;
    std::memcpy(value.data(), identifier, value.size());
    pendingIdentifier_ = value;
    return true;
}

std::vector<EntryKey> ZipArchive::listEntries(bool withVariants)
{
    std::lock_guard lock(mutex_);
    std::vector<EntryKey> keys;
    // Committed entries keep their place when replaced; new ones follow in
    // the order they were created.
    for (const auto& [entryPath, key] : committed_) {
        // A pending deletion hides a committed entry; a pending replacement keeps the committed
        // entry's place.
        auto change = pendingIndex_.find(entryPath);
        if (change != pendingIndex_.end() && !pending_[change->second].data)
            continue;
        // Language variants appear only when asked for, and createIterator never asks.
        if (withVariants || !key.language)
            keys.push_back(key);
    }
    for (const PendingChange& change : pending_) {
        // Pending entries already listed under their committed path are skipped, as are deletions.
        if (!change.data || committedIndex_.count(change.path))
            continue;
        if (withVariants || !change.key.language)
            keys.push_back(change.key);
    }
    return keys;
}

bool ZipArchive::createIterator(ArchiveIterator** iterator)
{
    if (!iterator)
        return false;
    *iterator = new SnapshotIterator(listEntries(false));
    return true;
}

std::vector<EntryKey> ZipArchive::lookupKeys(uint32_t tag, const char* name) const
{
    std::vector<EntryKey> keys;
    // The configured language's variant comes first and shadows the plain entry; with language
    // 0x0007 set, lang-0007/TAG/name is tried before TAG/name.
    if (auto language = system_.language())
        keys.push_back(EntryKey{tag, name, language});
    keys.push_back(EntryKey{tag, name, std::nullopt});
    return keys;
}

bool ZipArchive::openEntry(uint32_t tag, const char* name, ArchiveEntry** entry)
{
    if (!entry)
        return false;
    *entry = nullptr;
    if (!name || !isValidEntryName(name))
        return false;
    SharedBytes bytes;
    {
        std::lock_guard lock(mutex_);
        // The first key that yields bytes wins, so a damaged variant falls through to the plain
        // entry.
        for (const EntryKey& key : lookupKeys(tag, name))
            if ((bytes = readLocked(key)))
                break;
    }
    if (!bytes)
        return false;
    *entry = new MemoryEntry(std::move(bytes));
    return true;
}

bool ZipArchive::getEntrySize(uint32_t tag, const char* name, uint64_t* size)
{
    if (!size || !name || !isValidEntryName(name))
        return false;
    std::optional<uint64_t> found;
    {
        std::lock_guard lock(mutex_);
        // Uses the same lookup order as openEntry, but a committed size is the directory's claim
        // and is not checked against the data.
        for (const EntryKey& key : lookupKeys(tag, name))
            if ((found = sizeLocked(key)))
                break;
    }
    if (!found)
        return false;
    *size = *found;
    return true;
}

std::optional<uint64_t> ZipArchive::sizeLocked(const EntryKey& key)
{
    const std::string entryPath = encodeEntryPath(key);
    auto change = pendingIndex_.find(entryPath);
    if (change != pendingIndex_.end()) {
        const auto& data = pending_[change->second].data;
        // A pending deletion hides the entry even though the file still holds it.
        if (!data)
            return std::nullopt;
        return data->bytes.size();
    }
    auto found = committedIndex_.find(entryPath);
    if (found == committedIndex_.end() || !zip_)
        return std::nullopt;
    zip_stat_t stat;
    if (zip_stat_index(zip_, found->second, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return std::nullopt;
    return uint64_t(stat.size);
}

std::optional<std::vector<uint8_t>> ZipArchive::readEntry(const EntryKey& key)
{
    std::lock_guard lock(mutex_);
    SharedBytes bytes = readLocked(key);
    if (!bytes)
        return std::nullopt;
    // Copies out of the shared vector so the caller owns plain bytes.
    return *bytes;
}

ZipArchive::SharedBytes ZipArchive::readLocked(const EntryKey& key)
{
    const std::string entryPath = encodeEntryPath(key);
    auto change = pendingIndex_.find(entryPath);
    if (change != pendingIndex_.end()) {
        const auto& data = pending_[change->second].data;
        if (!data)
            return nullptr;
        // A copy: an open writer may still add to the pending bytes.
        return std::make_shared<const std::vector<uint8_t>>(data->bytes);
    }
    auto found = committedIndex_.find(entryPath);
    // The !zip_ test covers an archive whose reload failed after a commit.
    if (found == committedIndex_.end() || !zip_)
        return nullptr;
    return readCommitted(found->second, entryPath);
}

ZipArchive::SharedBytes ZipArchive::readCommitted(uint64_t index, const std::string& entryPath)
{
    // An entry kept on its second successful read is served from memory from the third read on.
    if (auto kept = kept_.find(index); kept != kept_.end())
        return kept->second;
    zip_stat_t stat;
    if (zip_stat_index(zip_, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        logArchiveError(path_, "entry '" + printableForLog(entryPath) + "' has no size");
        return nullptr;
    }
    // kMaxEntrySize bounds both what is read here and what a writer may append.
    if (stat.size > kMaxEntrySize) {
        logArchiveError(path_, "entry '" + printableForLog(entryPath) + "' is too large to read");
        return nullptr;
    }
    zip_file_t* file = zip_fopen_index(zip_, index, 0);
    if (!file) {
        logArchiveError(path_, "entry '" + printableForLog(entryPath) + "': " + zip_strerror(zip_));
        return nullptr;
    }
    // The directory's size is only a claim: a damaged one may promise
    // hundreds of megabytes for a few bytes of data, so memory grows with
    // what the data yields, a chunk at a time.
    constexpr uint64_t Chunk = 4u << 20;
    std::vector<uint8_t> bytes;
    // At most one chunk is reserved up front; a claimed 10 MB entry grows by 4 MB, 4 MB and then 2
    // MB as the data arrives.
    bytes.reserve(std::min(stat.size, Chunk));
    std::string damage;
    while (bytes.size() < stat.size) {
        const uint64_t done = bytes.size();
        bytes.resize(done + std::min(stat.size - done, Chunk));
        // A negative result reports a read or decompression error.
        zip_int64_t got = zip_fread(file, bytes.data() + done, bytes.size() - done);
        if (got < 0)
            damage = zip_file_strerror(file);
        else if (got == 0)
            damage = "its data ends before the size its directory gives";
        if (got <= 0)
            break;
        // The vector is shrunk to what arrived; a short read goes round the loop again until the
        // size is reached or a read returns zero.
        bytes.resize(done + uint64_t(got));
    }
    // Reading on to the end makes the reader check the CRC, and shows data
    // beyond the size the directory claims.
    uint8_t extra;
    if (damage.empty()) {
        const zip_int64_t beyond = zip_fread(file, &extra, 1);
        if (beyond < 0)
            damage = zip_file_strerror(file);
        else if (beyond > 0)
            damage = "its data runs past the size its directory gives";
    }
    const bool ok = damage.empty();
    if (!ok)
        logArchiveError(path_, "entry '" + printableForLog(entryPath) + "' is damaged: " + damage);
    // The file is closed on every path from here, damaged or not.
    zip_fclose(file);
    if (!ok)
        return nullptr;
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    // Only whole, checked entries are kept: a damaged one is read (and
    // reported) again each time, as before.
    if (index < readBefore_.size()) {
        // The first successful read only marks the index. The second read keeps the bytes if the
        // entry fits kKeptEntryMaxSize and the total stays within kKeptBytesBudget.
        if (readBefore_[index] && shared->size() <= kKeptEntryMaxSize
            && keptBytes_ + shared->size() <= kKeptBytesBudget) {
            kept_.emplace(index, shared);
            keptBytes_ += shared->size();
        }
        readBefore_[index] = true;
    }
    return shared;
}

bool ZipArchive::existsLocked(const std::string& entryPath) const
{
    auto change = pendingIndex_.find(entryPath);
    // A pending change decides existence, and null data means deleted.
    if (change != pendingIndex_.end())
        return pending_[change->second].data != nullptr;
    return committedIndex_.count(entryPath) != 0;
}

ZipArchive::PendingChange& ZipArchive::changeFor(const EntryKey& key)
{
    std::string entryPath = encodeEntryPath(key);
    auto found = pendingIndex_.find(entryPath);
    // Each key gets one pending slot; later changes overwrite its data in place.
    if (found != pendingIndex_.end())
        return pending_[found->second];
    // pendingIndex_ stores positions in pending_, so pending_ is only appended to here or rebuilt
    // whole.
    pendingIndex_.emplace(entryPath, pending_.size());
    pending_.push_back(PendingChange{std::move(entryPath), key, nullptr});
    return pending_.back();
}

bool ZipArchive::createEntry(uint32_t tag, const char* name, ArchiveEntryWriter** writer)
{
    if (writer)
        *writer = nullptr;
    if (!name)
        return false;
    // The public form always writes the language-neutral entry.
    return createEntry(EntryKey{tag, name, std::nullopt}, writer);
}

bool ZipArchive::createEntry(const EntryKey& key, ArchiveEntryWriter** writer)
{
    if (!writer)
        return false;
    *writer = nullptr;
    if (mode_ != Mode::Update || !isValidEntryName(key.name))
        return false;
    auto data = std::make_shared<PendingData>();
    {
        std::lock_guard lock(mutex_);
        // Any earlier pending data for this key is replaced; an older writer keeps its own
        // PendingData.
        changeFor(key).data = data;
    }
    *writer = new PendingEntryWriter(*this, data);
    return true;
}

bool ZipArchive::appendToPending(PendingData& data, const void* buffer, uint32_t size)
{
    std::lock_guard lock(mutex_);
    // The limit counts the bytes already pending plus this write.
    if (data.bytes.size() + size > kMaxEntrySize)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    data.bytes.insert(data.bytes.end(), bytes, bytes + size);
    return true;
}

void ZipArchive::closePending(PendingData& data)
{
    std::lock_guard lock(mutex_);
    // commit reads this flag to decide whether a change stays pending.
    data.writerOpen = false;
}

bool ZipArchive::deleteEntry(uint32_t tag, const char* name)
{
    if (mode_ != Mode::Update || !name || !isValidEntryName(name))
        return false;
    // Like createEntry, deletion affects only the language-neutral entry.
    EntryKey key{tag, name, std::nullopt};
    std::lock_guard lock(mutex_);
    // Deleting an entry that neither the file nor the pending state holds fails.
    if (!existsLocked(encodeEntryPath(key)))
        return false;
    changeFor(key).data = nullptr;
    return true;
}

bool ZipArchive::rollback()
{
    std::lock_guard lock(mutex_);
    // Open writers keep their PendingData, but bytes they add afterwards are no longer in pending_
    // for any commit.
    pending_.clear();
    pendingIndex_.clear();
    pendingIdentifier_.reset();
    return true;
}

std::string ZipArchive::identifierComment() const
{
    if (pendingIdentifier_)
        return formatHexBytes(pendingIdentifier_->data(), pendingIdentifier_->size());
    if (committedIdentifier_)
        return formatHexBytes(committedIdentifier_->data(), committedIdentifier_->size());
    return {};
}

bool ZipArchive::commit()
{
    if (mode_ != Mode::Update)
        return false;
    std::lock_guard lock(mutex_);
    // With nothing pending there is nothing to write, and the file is left alone.
    if (pending_.empty() && !pendingIdentifier_)
        return true;
    if (!writeCommit())
        return false;

    // The file has been rewritten, so the old read handle and every cached entry are dropped
    // before reloading.
    dropCommitted();
    // A failed reload leaves the written file in place, but the archive then has no committed
    // entries.
    const bool reloaded = loadCommitted();
    // A writer still open goes on adding to its entry: keep it pending so
    // that its remaining bytes reach the next commit.
    std::vector<PendingChange> stillOpen;
    for (PendingChange& change : pending_) {
        // Finished changes have been written. A change whose writer is still open stays pending,
        // so its bytes so far are written now and again at the next commit.
        if (change.data && change.data->writerOpen)
            stillOpen.push_back(std::move(change));
    }
    pending_ = std::move(stillOpen);
    pendingIndex_.clear();
    // The indices are rebuilt because the kept changes have moved.
    for (std::size_t i = 0; i < pending_.size(); ++i)
        pendingIndex_.emplace(pending_[i].path, i);
    pendingIdentifier_.reset();
    return reloaded;
}

bool ZipArchive::writeCommit()
{
    int code = 0;
    // ZIP_CHECKCONS makes libzip refuse files whose headers disagree; inconsistencyText turns
    // those refusals into a reason.
    zip_t* writer = zip_open(path_.c_str(), ZIP_CHECKCONS, &code);
    // An archive that reads but fails the check cannot be updated in place:
    // it is written anew from its entries as they read, which is what its
    // readers were shown.
    const std::string inconsistency = writer ? std::string() : inconsistencyText(code);
    const bool whole = !inconsistency.empty();
    if (whole) {
        logArchiveError(path_, "cannot be updated in place (" + inconsistency + "): writing it anew whole");
        // ZIP_TRUNCATE starts an empty archive at the path, so every entry that is kept must be
        // added again.
        writer = zip_open(path_.c_str(), ZIP_TRUNCATE, &code);
    }
    // Other open failures leave whole false and writer null; pending state stays intact, so the
    // commit can be retried.
    if (!writer) {
        logArchiveError(path_, "cannot commit: " + zipErrorText(code));
        return false;
    }
    auto fail = [&](const std::string& what) {
        logArchiveError(path_, "cannot commit: " + what + ": " + zip_strerror(writer));
        // Each failure discards the writer, so the file on disk is not changed.
        zip_discard(writer);
        return false;
    };
    // Held until zip_close has written them.
    std::vector<SharedBytes> carried;
    if (whole) {
        for (const auto& [entryPath, key] : committed_) {
            // Replaced entries keep their place; deleted ones are left out.
            SharedBytes bytes;
            if (auto change = pendingIndex_.find(entryPath); change != pendingIndex_.end()) {
                if (!pending_[change->second].data)
                    continue;
            } else if (!(bytes = readCommitted(committedIndex_.at(entryPath), entryPath))) {
                logArchiveError(path_, "cannot commit: entry '" + printableForLog(entryPath)
                                           + "' does not read, and the archive written anew would lose it");
                zip_discard(writer);
                return false;
            }
            // A replaced entry takes its pending bytes; an unchanged one takes the bytes just
            // read.
            const std::vector<uint8_t>& data = bytes ? *bytes : pending_[pendingIndex_.at(entryPath)].data->bytes;
            // The last argument 0 tells libzip not to free the buffer, which must therefore
            // outlive zip_close.
            zip_source_t* source = zip_source_buffer(writer, data.data(), data.size(), 0);
            if (!source)
                return fail("writing '" + entryPath + "'");
            if (zip_file_add(writer, entryPath.c_str(), source, 0) < 0) {
                zip_source_free(source);
                return fail("writing '" + entryPath + "'");
            }
            // Pending bytes already live in pending_; only the bytes just read need holding here.
            if (bytes)
                carried.push_back(std::move(bytes));
        }
    }
    // Changes go by name, not by our index, so they apply to the file as it is now.
    for (const PendingChange& change : pending_) {
        // Committed paths were already written in the whole-archive pass above.
        if (whole && committedIndex_.count(change.path))
            continue;
        zip_int64_t index = zip_name_locate(writer, change.path.c_str(), ZIP_FL_ENC_RAW);
        if (!change.data) {
            // Deleting a path the file lacks, such as one created and then deleted before commit,
            // does nothing.
            if (index >= 0 && zip_delete(writer, zip_uint64_t(index)) != 0)
                return fail("deleting '" + change.path + "'");
            continue;
        }
        // The bytes stay in pending_ until zip_close has written them.
        zip_source_t* source = zip_source_buffer(writer, change.data->bytes.data(), change.data->bytes.size(), 0);
        if (!source)
            return fail("writing '" + change.path + "'");
        // An existing path is replaced in place; a new one is appended.
        bool added = index >= 0 ? zip_file_replace(writer, zip_uint64_t(index), source, 0) == 0
                                : zip_file_add(writer, change.path.c_str(), source, 0) >= 0;
        if (!added) {
            zip_source_free(source);
            return fail("writing '" + change.path + "'");
        }
    }
    const std::string comment = identifierComment();
    // An empty comment clears any identifier from the file.
    if (zip_set_archive_comment(writer, comment.c_str(), zip_uint16_t(comment.size())) != 0)
        return fail("setting the identifier");

    zip_uint64_t remaining = 0;
    const zip_int64_t count = zip_get_num_entries(writer, 0);
    zip_stat_t stat;
    // zip_stat_index fails for entries deleted through this handle, so this counts what would
    // remain.
    for (zip_int64_t i = 0; i < count; ++i) {
        if (zip_stat_index(writer, zip_uint64_t(i), 0, &stat) == 0)
            ++remaining;
    }
    if (remaining == 0) {
        // The ZIP writer would delete the file instead of writing it empty.
        zip_discard(writer);
        // The comment keeps the identifier even when no entries remain.
        if (!writeEmptyArchiveFile(path_, comment)) {
            logArchiveError(path_, "cannot commit: cannot write the empty archive");
            return false;
        }
        return true;
    }
    // If zip_close fails, fail discards the handle and the archive is reported as not committed.
    if (zip_close(writer) != 0)
        return fail("writing the archive");
    return true;
}
