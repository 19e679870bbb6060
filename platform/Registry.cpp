/*
 * Keeps a registry-like tree of keys and values in a text file, with the whole store held in
 * memory as a flat list of Keys. Each public call normalises the key path, takes the store's mutex
 * and calls refresh. refresh rereads the file only when its stat identity changed, then replays
 * any deferred changes. A write takes a flock on a side file, refreshes again under it, applies
 * the change to a copy of the keys, and hands the copy to save. save keeps a backup of a damaged
 * file before replacing the file whole. Between deferWrites and writeDeferred, changes stay in
 * memory and in a pending list until one write.
 */
#include "platform/Registry.h"

#include "platform/AsciiCase.h"
#include "platform/File.h"
#include "platform/HexText.h"
#include "platform/PlatformLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// File layout, one record a line:
//   [Software\Trovik\ZK3Editor]     a key; its path with '%XX' escapes
//   @class=DATA                     the class it was created with
//   video.width=dword:00000400      a 32-bit value, hexadecimal
//   lang=text:de                    a text; \\ \n \r \t \0 \xHH escapes
//   video.device=hex:00ff...        binary, two hex digits a byte
// Lines starting with ';' and empty lines are ignored.

namespace platform {

namespace {

// For a Text, bytes end in one zero byte. For a Number32 they are four bytes, least significant
// first.
struct Value {
    std::string name;
    RegistryType type;
    std::vector<uint8_t> bytes;
};

// path is normalised, with no leading, trailing or doubled backslashes. Parents exist only
// implicitly, through the paths of their descendants.
struct Key {
    std::string path;
    std::string keyClass;
    std::vector<Value> values;
};

using Keys = std::vector<Key>;

// "\\Software\\\\Trovik\\" and "Software\\Trovik" name the same key.
std::string normalizeKeyPath(std::string_view path) {
    // Backslashes before each segment are skipped and single ones are put back between segments. A
    // path made only of backslashes gives an empty string, which callers treat as no key.
    std::string out;
    size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && path[i] == '\\')
            ++i;
        size_t start = i;
        while (i < path.size() && path[i] != '\\')
            ++i;
        if (i > start) {
            if (!out.empty())
                out += '\\';
            out.append(path.substr(start, i - start));
        }
    }
    return out;
}

// Paths and names compare ignoring ASCII case, so the first stored spelling is found.
Key* findKey(Keys& keys, std::string_view path) {
    for (Key& k : keys)
        if (equalsIgnoreCase(k.path, path))
            return &k;
    return nullptr;
}

Value* findValue(Key& key, std::string_view name) {
    for (Value& v : key.values)
        if (equalsIgnoreCase(v.name, name))
            return &v;
    return nullptr;
}

// True for the key itself or any key below it, so "A" exists when only "A\B" is stored. The size
// and '\\' test keeps "AB" from counting as below "A". The empty path always exists.
bool keyOrDescendantExists(const Keys& keys, const std::string& path) {
    if (path.empty())
        return true;
    for (const Key& k : keys) {
        if (equalsIgnoreCase(k.path, path))
            return true;
        if (k.path.size() > path.size() && k.path[path.size()] == '\\' &&
            equalsIgnoreCase(std::string_view(k.path).substr(0, path.size()), path))
            return true;
    }
    return false;
}

// Names escape what would end or disguise a record.
// Blanks at either end are escaped too, since reading trims them.
std::string escapeName(std::string_view name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        auto u = static_cast<unsigned char>(c);
        // For example a leading blank is written as "%20", because trimBlanks would otherwise drop
        // it on reading.
        bool edgeBlank = (i == 0 || i + 1 == name.size()) && (c == ' ' || c == '\t');
        if (u < 0x20 || u == 0x7F || c == '%' || c == '=' || c == '[' || c == ']' || c == ';' ||
            c == '@' || edgeBlank) {
            out += '%';
            appendHexByte(out, u);
        } else {
            out += c;
        }
    }
    return out;
}

bool unescapeName(std::string_view in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out += in[i];
            continue;
        }
        // A '%' needs two hex digits after it. A truncated or non-hex escape makes the whole name
        // unreadable.
        if (i + 2 >= in.size())
            return false;
        int hi = hexDigitValue(in[i + 1]), lo = hexDigitValue(in[i + 2]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

std::string escapeText(const std::vector<uint8_t>& bytes) {
    std::string out;
    // The terminating zero is implied by the type.
    size_t n = bytes.size();
    // Only one trailing zero is dropped; an inner zero, or a second one, is written as \0.
    if (n > 0 && bytes[n - 1] == 0)
        --n;
    // "C:" before an escaped control character would read as a typed path.
    bool hideDrive = n > 2 && (bytes[0] | 0x20) >= 'a' && (bytes[0] | 0x20) <= 'z' && bytes[1] == ':' &&
                     (bytes[2] < 0x20 || bytes[2] == 0x7F);
    for (size_t i = 0; i < n; ++i) {
        uint8_t b = bytes[i];
        // For example "C:" followed by a tab is written as C, \x3a, \t. Written plainly,
        // readsLiterally would take it for a typed drive path.
        if (i == 1 && hideDrive) {
            out += "\\x3a";
            continue;
        }
        switch (b) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case 0: out += "\\0"; break;
        default:
            if (b < 0x20 || b == 0x7F) {
                out += "\\x";
                appendHexByte(out, b);
            } else {
                out += static_cast<char>(b);
            }
        }
    }
    return out;
}

// Here i is the index of the backslash. For \x, both hex digits must be present.
bool isKnownEscape(std::string_view in, size_t i) {
    if (i + 1 >= in.size())
        return false;
    switch (in[i + 1]) {
    case '\\': case 'n': case 'r': case 't': case '0':
        return true;
    case 'x':
        return i + 3 < in.size() && hexDigitValue(in[i + 2]) >= 0 && hexDigitValue(in[i + 3]) >= 0;
    default:
        return false;
    }
}

// Text typed by hand as a Windows path ("C:\games\zk3") has single
// backslashes: a value that starts with a drive and one backslash, or holds a
// backslash that starts no escape, is taken as written. The writer never
// produces either form, since it doubles every backslash.
bool readsLiterally(std::string_view in) {
    // A drive followed by a doubled backslash is what escapeText writes for text starting "C:\",
    // so that form is decoded normally.
    bool drive = in.size() > 3 && ((in[0] >= 'A' && in[0] <= 'Z') || (in[0] >= 'a' && in[0] <= 'z')) &&
                 in[1] == ':' && in[2] == '\\' && in[3] != '\\';
    if (drive)
        return true;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\')
            continue;
        if (!isKnownEscape(in, i))
            return true;
        // Skips the rest of the escape: one character for the single-letter forms, three for \xHH.
        i += in[i + 1] == 'x' ? 3 : 1;
    }
    return false;
}

void unescapeText(std::string_view in, std::vector<uint8_t>& out) {
    out.clear();
    // Literal text keeps every byte, backslashes included, plus the terminating zero.
    if (readsLiterally(in)) {
        out.assign(in.begin(), in.end());
        out.push_back(0);
        return;
    }
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c != '\\') {
            out.push_back(static_cast<uint8_t>(c));
            continue;
        }
        // Since readsLiterally returned false, every backslash here starts a known escape. So
        // in[i+1], and for \x both hex digits, are present.
        switch (in[i + 1]) {
        case '\\': out.push_back('\\'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case '0': out.push_back(0); break;
        default:  // 'x' with two hex digits
            out.push_back(static_cast<uint8_t>(hexDigitValue(in[i + 2]) * 16 + hexDigitValue(in[i + 3])));
            i += 2;
            break;
        }
        ++i;
    }
    // Every decoded Text ends in exactly one added zero, the one escapeText leaves out.
    out.push_back(0);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool parseValueData(std::string_view data, Value& v) {
    // rfind at position 0 tests for a prefix. Text data keeps its trailing blanks, while dword and
    // hex digits are trimmed.
    if (data.rfind("text:", 0) == 0) {
        v.type = RegistryType::Text;
        unescapeText(data.substr(5), v.bytes);
        return true;
    }
    if (data.rfind("dword:", 0) == 0) {
        std::string_view digits = trimBlanks(data.substr(6));
        // At most eight hex digits, so the value fits 32 bits. For example "dword:400" gives 1024,
        // stored as bytes 00 04 00 00.
        if (digits.empty() || digits.size() > 8)
            return false;
        uint32_t n = 0;
        for (char c : digits) {
            int h = hexDigitValue(c);
            if (h < 0)
                return false;
            n = n * 16 + static_cast<uint32_t>(h);
        }
        v.type = RegistryType::Number32;
        v.bytes = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                   static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 24)};
        return true;
    }
    if (data.rfind("hex:", 0) == 0) {
        std::string_view digits = trimBlanks(data.substr(4));
        // An odd digit count is rejected, and no digits at all give an empty binary value.
        if (digits.size() % 2 != 0)
            return false;
        v.type = RegistryType::Binary;
        v.bytes.clear();
        for (size_t i = 0; i < digits.size(); i += 2) {
            int hi = hexDigitValue(digits[i]), lo = hexDigitValue(digits[i + 1]);
            if (hi < 0 || lo < 0)
                return false;
            v.bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
        }
        return true;
    }
    return false;
}

// The store is edited by hand: a byte-order mark and blanks around sections,
// names and '=' are accepted. A line that still cannot be understood is
// skipped and its number returned; the rest is kept.
std::vector<size_t> parseStore(std::string_view text, Keys& keys) {
    keys.clear();
    std::vector<size_t> badLines;
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.remove_prefix(3);
    Key* current = nullptr;
    size_t lineNo = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // Lines ending in CR LF read the same as lines ending in LF.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Leading blanks go; trailing ones may belong to a text value.
        while (!line.empty() && isBlank(line.front()))
            line.remove_prefix(1);
        if (line.empty() || line[0] == ';')
            continue;
        // A zero byte anywhere in a line makes that line unreadable.
        if (line.find('\0') != std::string_view::npos) {
            badLines.push_back(lineNo);
            continue;
        }
        if (line[0] == '[') {
            // Values below an unreadable key must not land in the key before it.
            current = nullptr;
            std::string_view section = trimBlanks(line);
            std::string path;
            // The text between the brackets is trimmed, unescaped and normalised. A missing ']', a
            // bad escape or an empty result marks the line as bad.
            if (section.back() != ']' || !unescapeName(trimBlanks(section.substr(1, section.size() - 2)), path) ||
                (path = normalizeKeyPath(path)).empty()) {
                badLines.push_back(lineNo);
                continue;
            }
            // A section seen twice continues the earlier key. current points into keys and stays
            // valid, because keys grows only here, where current is then reset.
            current = findKey(keys, path);
            if (!current) {
                keys.push_back(Key{path, {}, {}});
                current = &keys.back();
            }
            continue;
        }
        size_t eq = line.find('=');
        // A value line before any section, or under an unreadable one, is bad.
        if (!current || eq == std::string_view::npos) {
            badLines.push_back(lineNo);
            continue;
        }
        std::string_view name = trimBlanks(line.substr(0, eq));
        std::string_view data = line.substr(eq + 1);
        while (!data.empty() && isBlank(data.front()))
            data.remove_prefix(1);
        // Compared before unescaping; escapeName always escapes '@', so a stored value name never
        // reads as "@class".
        if (name == "@class") {
            std::vector<uint8_t> cls;
            unescapeText(data, cls);
            // cls always ends in the zero that unescapeText appends, and that zero is left out of
            // the class.
            current->keyClass.assign(cls.begin(), cls.end() - 1);
            continue;
        }
        Value v;
        if (!unescapeName(name, v.name) || !parseValueData(data, v)) {
            badLines.push_back(lineNo);
            continue;
        }
        // A repeated name replaces the earlier value, so the last line wins.
        if (Value* old = findValue(*current, v.name))
            *old = std::move(v);
        else
            current->values.push_back(std::move(v));
    }
    return badLines;
}

// Keys and values are written in memory order, and each key ends with an empty line. A Number32 is
// built from up to four bytes, least significant first.
std::string formatStore(const Keys& keys) {
    std::string out;
    for (const Key& k : keys) {
        out += '[';
        out += escapeName(k.path);
        out += "]\n";
        if (!k.keyClass.empty()) {
            out += "@class=";
            out += escapeText(std::vector<uint8_t>(k.keyClass.begin(), k.keyClass.end()));
            out += '\n';
        }
        for (const Value& v : k.values) {
            out += escapeName(v.name);
            out += '=';
            switch (v.type) {
            case RegistryType::Text:
                out += "text:";
                out += escapeText(v.bytes);
                break;
            case RegistryType::Number32: {
                uint32_t n = 0;
                for (size_t i = 0; i < 4 && i < v.bytes.size(); ++i)
                    n |= static_cast<uint32_t>(v.bytes[i]) << (8 * i);
                char buf[16];
                std::snprintf(buf, sizeof buf, "dword:%08x", n);
                out += buf;
                break;
            }
            case RegistryType::Binary:
                out += "hex:";
                for (uint8_t b : v.bytes)
                    appendHexByte(out, b);
                break;
            }
            out += '\n';
        }
        out += '\n';
    }
    return out;
}

// refresh compares these fields to decide whether the file changed: a difference in any one of
// them counts. stat follows links, so the identity is that of the target.
struct FileIdentity {
    bool exists = false;
    mode_t type = 0;  // S_IFMT bits of the file a link ends at
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const std::string& path) {
    FileIdentity id;
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0) {
        id.exists = true;
        id.type = st.st_mode & S_IFMT;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
        id.size = st.st_size;
        id.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    }
    return id;
}

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // Short writes continue where they stopped, and EINTR is retried.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// An exclusive flock on a side file, so that two processes changing the store
// apply their changes one after the other.
class WriterLock {
public:
    // Blocks until the lock is held, retrying on EINTR. If the lock file cannot be opened, fd_
    // stays -1 and no lock is held. Closing the descriptor in the destructor releases the lock.
    explicit WriterLock(const std::string& storePath) {
        std::string lockPath = storePath + ".lock";
        fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~WriterLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

private:
    int fd_ = -1;
};

// A change made while writes are deferred; replayed onto the file's content
// when the file is read again before the one write.
struct PendingChange {
    std::string key;
    std::string keyClass;
    // keyOnly marks a createKey; otherwise value is set under key.
    bool keyOnly = false;
    Value value;
};

// Shared by every call under mutex. keys hold the file's content as of identity, plus every
// pending change.
struct StoreState {
    std::mutex mutex;
    Keys keys;
    bool loaded = false;
    FileIdentity identity;
    // Lines of the file could not be understood, or it is too large: before
    // the first write it becomes a numbered backup, a copy of what was read
    // or, when not all of it was, the file itself moved aside.
    bool damaged = false;
    bool moveAside = false;
    std::string damagedText;
    // Neither read nor written: the path names no regular file, reading it
    // failed and so no backup could keep it, or it links to a file too large
    // to read, which must stay where it is.
    bool refused = false;
    // Keeps the read-only message to a single line per store.
    bool readOnlyReported = false;
    bool deferring = false;
    std::vector<PendingChange> pending;
};

} // namespace

struct RegistryStore::Data : StoreState {};

namespace {

// Returns false when the key already exists, and its class is then left as it was.
bool applyCreateKey(Keys& keys, const std::string& path, std::string_view keyClass) {
    if (findKey(keys, path))
        return false;
    keys.push_back(Key{path, std::string(keyClass), {}});
    return true;
}

// For example, with only "A\B" stored, setting a value under "A" adds a record for "A", while a
// value under "C" gives NotFound.
RegistryStatus applySetValue(Keys& keys, const std::string& path, const Value& v) {
    Key* k = findKey(keys, path);
    if (!k) {
        // A key that exists only as the parent of another gets its own record.
        if (path.empty() || !keyOrDescendantExists(keys, path))
            return RegistryStatus::NotFound;
        keys.push_back(Key{path, {}, {}});
        k = &keys.back();
    }
    if (Value* old = findValue(*k, v.name)) {
        // The name keeps the spelling it was created with.
        old->type = v.type;
        old->bytes = v.bytes;
    } else {
        k->values.push_back(v);
    }
    return RegistryStatus::Ok;
}

// Replays in order onto freshly read keys, so deferred changes survive a reread of a file another
// process changed.
void replayPending(StoreState& d) {
    for (const PendingChange& change : d.pending) {
        if (change.keyOnly)
            applyCreateKey(d.keys, change.key, change.keyClass);
        else
            applySetValue(d.keys, change.key, change.value);
    }
}

// Brings `keys` up to date with the file when the file changed since it was
// read last.
void refresh(StoreState& d, const std::string& path) {
    // Runs at the start of every access, and the identity check makes it cheap when nothing
    // changed.
    FileIdentity now = identityOf(path);
    if (d.loaded && now == d.identity)
        return;
    bool wasLoaded = d.loaded;
    d.loaded = true;
    d.identity = now;
    // Every damage flag is reset here, so the flags always describe the latest read.
    d.keys.clear();
    d.damaged = false;
    d.moveAside = false;
    d.damagedText.clear();
    d.refused = false;
    // A missing file is an empty store, and its log line appears only on the first load.
    if (!now.exists) {
        if (!wasLoaded)
            platformLog("Registry store %s does not exist; starting empty.\n", path.c_str());
        replayPending(d);
        return;
    }
    // A device or a named pipe may never end and a folder holds no text.
    if (now.type != S_IFREG) {
        d.refused = true;
        platformLog("Registry store %s is not a regular file; it is neither read nor written.\n",
                    path.c_str());
        replayPending(d);
        return;
    }
    std::string reason;
    bool tooLarge = false;
    std::string text;
    // O_NONBLOCK keeps the open from waiting should the path have become a pipe since the stat.
    // fstat then checks the opened file again.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st{};
    if (fd < 0) {
        reason = std::strerror(errno);
    } else if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = "not a regular file";
    } else {
        // One byte past the limit tells a store that is too large.
        char buf[65536];
        // Reading stops at maxFileSize + 1 bytes, so a larger file is never read whole.
        const size_t limit = RegistryStore::maxFileSize + 1;
        text.reserve(std::min(static_cast<size_t>(st.st_size), limit));
        while (text.size() < limit) {
            ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - text.size()));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                reason = std::strerror(errno);
                break;
            }
            if (n == 0)
                break;
            text.append(buf, static_cast<size_t>(n));
        }
        tooLarge = reason.empty() && text.size() > RegistryStore::maxFileSize;
        if (tooLarge)
            reason = "too large";
    }
    if (fd >= 0)
        ::close(fd);
    struct stat entry{};
    // Renaming the path would move the link, not its target, so a too-large target behind a link
    // is refused and left alone.
    if (tooLarge && ::lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
        d.refused = true;
        platformLog("Registry store %s is a link whose target %s is too large; the target is left as "
                    "it is, and nothing is read or written through the link.\n",
                    path.c_str(), followLinks(path).c_str());
    } else if (!reason.empty()) {
        // A plain file that is too large is marked to be moved aside before the next write. A read
        // error refuses the store instead, since unread content cannot be backed up.
        d.damaged = tooLarge;
        d.moveAside = tooLarge;
        d.refused = !tooLarge;
        platformLog("Registry store %s is damaged (%s); reading it as empty.\n", path.c_str(),
                    reason.c_str());
    } else {
        std::vector<size_t> badLines = parseStore(text, d.keys);
        // Only the first ten bad line numbers are logged one by one; the rest are counted in a
        // single line.
        constexpr size_t shownLines = 10;
        for (size_t i = 0; i < badLines.size() && i < shownLines; ++i)
            platformLog("Registry store %s is damaged: line %zu cannot be read and is skipped.\n",
                        path.c_str(), badLines[i]);
        if (badLines.size() > shownLines)
            platformLog("Registry store %s: %zu more unreadable lines skipped.\n", path.c_str(),
                        badLines.size() - shownLines);
        d.damaged = !badLines.empty();
        // The full text is kept so that keepBackup can copy it.
        if (d.damaged)
            d.damagedText = std::move(text);
    }
    replayPending(d);
}

// Renames unless `to` exists. Where the file system refuses both the
// no-replace rename and hard links, a look first suffices: every store takes
// its backup names under the writer lock.
bool renameNoReplace(const std::string& from, const std::string& to) {
    // RENAME_NOREPLACE fails with EEXIST when to exists. Only the errors meaning the file system
    // lacks the flag fall through to a hard link, which never replaces a file either.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    if (::link(from.c_str(), to.c_str()) == 0) {
        // Should the old name stay, the new store's rename replaces it alone.
        ::unlink(from.c_str());
        return true;
    }
    if (errno != EPERM && errno != ENOSYS && errno != ENOTSUP)
        return false;
    struct stat st{};
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    // The plain rename runs only after lstat reported ENOENT for to.
    return errno == ENOENT && ::rename(from.c_str(), to.c_str()) == 0;
}

// Keeps a damaged store at the first free name of <path>.damaged,
// <path>.damaged.1, ... beside the path the user named; an earlier backup is
// never replaced. A store not read whole is moved there, never cut.
bool keepBackup(const std::string& path, const StoreState& d) {
    // Tries .damaged, then .damaged.1, up to .damaged.999. A taken name moves on to the next, and
    // any other error stops the search.
    for (int n = 0; n < 1000; ++n) {
        std::string aside = path + ".damaged" + (n ? "." + std::to_string(n) : std::string());
        if (d.moveAside) {
            if (renameNoReplace(path, aside)) {
                platformLog("Registry store: the damaged file was moved aside whole as %s.\n", aside.c_str());
                return true;
            }
            if (errno == EEXIST)
                continue;
            return false;
        }
        // O_EXCL takes the name and checks that it is free in one step.
        int to = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (to < 0) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        // The copy is synced before success is reported, and a failed copy is unlinked, so a
        // backup name holds only complete copies.
        bool ok = writeAll(to, d.damagedText) && ::fsync(to) == 0;
        ok = ::close(to) == 0 && ok;
        if (ok)
            platformLog("Registry store: the damaged file was kept as %s.\n", aside.c_str());
        else
            ::unlink(aside.c_str());
        return ok;
    }
    return false;
}

// Writes `keys` to the file atomically; the caller holds the writer lock.
bool save(StoreState& d, const std::string& path, const Keys& keys) {
    if (d.refused)
        return false;
    // A link stays a link: the file it names receives the change.
    std::string target = followLinks(path);
    std::error_code ec;
    std::filesystem::path targetPath(target);
    if (targetPath.has_parent_path())
        std::filesystem::create_directories(targetPath.parent_path(), ec);
    struct stat existing{};
    bool exists = ::stat(target.c_str(), &existing) == 0;
    // A target with no write bit for anyone counts as read-only. The change is kept in keys only,
    // and true is still returned.
    if (exists && (existing.st_mode & 0222) == 0) {
        if (!d.readOnlyReported)
            platformLog("Registry store %s is read-only; changes are kept in memory only.\n",
                        path.c_str());
        d.readOnlyReported = true;
        d.keys = keys;
        return true;
    }
    // The backup is made before the store is replaced; if it fails, nothing is written.
    if (d.damaged && !keepBackup(path, d))
        return false;
    // A new store is private to its user.
    const std::string text = formatStore(keys);
    if (!replaceNativeFileWhole(target, text.data(), text.size(), 0600))
        return false;
    d.keys = keys;
    d.damaged = false;
    d.moveAside = false;
    d.damagedText.clear();
    // Recording the new identity keeps the next refresh from rereading this write.
    d.identity = identityOf(path);
    return true;
}

} // namespace

RegistryStore::RegistryStore(std::string path) : d_(new Data), path_(std::move(path)) {}

RegistryStore::~RegistryStore() {
    delete d_;
}

// An environment override comes first. Otherwise the store lives under the XDG config folder, else
// ~/.config, else a relative ".config" when no home is known.
std::string RegistryStore::defaultPath() {
    if (const char* env = std::getenv("ZK3_REGISTRY"); env && *env)
        return env;
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        config = xdg;
    } else {
        std::string home;
        if (const char* h = std::getenv("HOME"); h && *h) {
            home = h;
        } else if (passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) {
            home = pw->pw_dir;
        }
        config = home.empty() ? std::string(".config") : home + "/.config";
    }
    return config + "/Trovik/registry.ini";
}

RegistryStore& RegistryStore::current() {
    // One store per process, created on first use.
    static RegistryStore store(defaultPath());
    return store;
}

bool RegistryStore::createKey(std::string_view key, std::string_view keyClass) {
    std::string path = normalizeKeyPath(key);
    if (path.empty())
        return false;
    std::lock_guard guard(d_->mutex);
    refresh(*d_, path_);
    // An existing key gives true and keeps its class.
    if (findKey(d_->keys, path))
        return true;
    if (d_->deferring) {
        // The change goes straight into keys and is also logged in pending, so it can be replayed
        // should a reread replace keys.
        applyCreateKey(d_->keys, path, keyClass);
        d_->pending.push_back(PendingChange{path, std::string(keyClass), true, {}});
        return true;
    }
    WriterLock writer(path_);
    // Refreshing again under the writer lock applies the change to whatever another process wrote
    // in the meantime.
    refresh(*d_, path_);
    Keys changed = d_->keys;
    // False here means another process created the key in the meantime, which still counts as
    // success.
    if (!applyCreateKey(changed, path, keyClass))
        return true;
    return save(*d_, path_, changed);
}

void RegistryStore::deferWrites() {
    std::lock_guard guard(d_->mutex);
    d_->deferring = true;
}

bool RegistryStore::writeDeferred() {
    std::lock_guard guard(d_->mutex);
    // The refresh under the lock replays pending onto any newer file content, so the copy holds
    // every deferred change before pending is cleared.
    d_->deferring = false;
    if (d_->pending.empty())
        return true;
    WriterLock writer(path_);
    refresh(*d_, path_);
    Keys changed = d_->keys;
    d_->pending.clear();
    return save(*d_, path_, changed);
}

bool RegistryStore::keyExists(std::string_view key) {
    std::string path = normalizeKeyPath(key);
    std::lock_guard guard(d_->mutex);
    refresh(*d_, path_);
    return keyOrDescendantExists(d_->keys, path);
}

std::string RegistryStore::keyClass(std::string_view key) {
    std::string path = normalizeKeyPath(key);
    std::lock_guard guard(d_->mutex);
    refresh(*d_, path_);
    const Key* k = findKey(d_->keys, path);
    return k ? k->keyClass : std::string();
}

RegistryStatus RegistryStore::queryValue(std::string_view key, std::string_view name,
                                         RegistryType* type, void* data, uint32_t* size) {
    // Data without size is an error. With neither, only the type and size are reported.
    if (data && !size)
        return RegistryStatus::Error;
    std::string path = normalizeKeyPath(key);
    std::lock_guard guard(d_->mutex);
    refresh(*d_, path_);
    Key* k = findKey(d_->keys, path);
    if (!k)
        return RegistryStatus::NotFound;
    const Value* v = findValue(*k, name);
    if (!v)
        return RegistryStatus::NotFound;
    auto needed = static_cast<uint32_t>(v->bytes.size());
    // A buffer that is too small gets *size set to what is needed, and nothing is copied. For
    // example, a Number32 into a 2-byte buffer returns MoreData with *size 4.
    if (data && *size < needed) {
        *size = needed;
        return RegistryStatus::MoreData;
    }
    if (type)
        *type = v->type;
    if (data && needed)
        std::memcpy(data, v->bytes.data(), needed);
    if (size)
        *size = needed;
    return RegistryStatus::Ok;
}

RegistryStatus RegistryStore::setValue(std::string_view key, std::string_view name,
                                       RegistryType type, const void* data, uint32_t size) {
    // A Number32 must be exactly 4 bytes. A Text gets a terminating zero when the caller's data
    // lacks one, so "de" with size 2 is stored as three bytes.
    if (size && !data)
        return RegistryStatus::Error;
    if (type != RegistryType::Text && type != RegistryType::Binary &&
        type != RegistryType::Number32)
        return RegistryStatus::Error;
    if (type == RegistryType::Number32 && size != 4)
        return RegistryStatus::Error;
    std::string path = normalizeKeyPath(key);
    Value v{std::string(name), type, {}};
    if (size)
        v.bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    if (type == RegistryType::Text && (v.bytes.empty() || v.bytes.back() != 0))
        v.bytes.push_back(0);

    std::lock_guard guard(d_->mutex);
    // While writes are deferred, no writer lock is taken, and a change that fails is not recorded
    // in pending.
    if (d_->deferring) {
        refresh(*d_, path_);
        RegistryStatus status = applySetValue(d_->keys, path, v);
        if (status == RegistryStatus::Ok)
            d_->pending.push_back(PendingChange{path, {}, false, std::move(v)});
        return status;
    }
    WriterLock writer(path_);
    refresh(*d_, path_);
    Keys changed = d_->keys;
    RegistryStatus status = applySetValue(changed, path, v);
    if (status != RegistryStatus::Ok)
        return status;
    return save(*d_, path_, changed) ? RegistryStatus::Ok : RegistryStatus::Error;
}

RegistryStatus RegistryStore::enumValue(std::string_view key, uint32_t index, char* name,
                                        uint32_t* nameCapacity, RegistryType* type, void* data,
                                        uint32_t* dataSize) {
    if (!name || !nameCapacity || (data && !dataSize))
        return RegistryStatus::Error;
    std::string path = normalizeKeyPath(key);
    std::lock_guard guard(d_->mutex);
    refresh(*d_, path_);
    Key* k = findKey(d_->keys, path);
    if (!k || index >= k->values.size())
        return RegistryStatus::NotFound;
    const Value& v = k->values[index];
    // The name needs room for its terminating zero, and on success *nameCapacity gets the length
    // without it. For example "lang" needs 5, so a capacity of 4 returns MoreData with 5.
    auto nameNeeded = static_cast<uint32_t>(v.name.size() + 1);
    auto dataNeeded = static_cast<uint32_t>(v.bytes.size());
    bool nameFits = *nameCapacity >= nameNeeded;
    // When data is null, only the name has to fit.
    bool dataFits = !data || *dataSize >= dataNeeded;
    if (!nameFits || !dataFits) {
        if (!nameFits)
            *nameCapacity = nameNeeded;
        if (dataSize)
            *dataSize = dataNeeded;
        return RegistryStatus::MoreData;
    }
    std::memcpy(name, v.name.c_str(), nameNeeded);
    *nameCapacity = nameNeeded - 1;
    if (type)
        *type = v.type;
    if (data && dataNeeded)
        std::memcpy(data, v.bytes.data(), dataNeeded);
    if (dataSize)
        *dataSize = dataNeeded;
    return RegistryStatus::Ok;
}

uint32_t RegistryStore::valueCount(std::string_view key) {
    std::string path = normalizeKeyPath(key);
    std::lock_guard guard(d_->mutex);
    refresh(*d_, path_);
    const Key* k = findKey(d_->keys, path);
    return k ? static_cast<uint32_t>(k->values.size()) : 0;
}

bool RegistryKey::create(RegistryKey& out, std::string_view key, std::string_view keyClass,
                         RegistryStore& store) {
    // out is closed first, so it holds no key when creation fails.
    out.close();
    if (!store.createKey(key, keyClass))
        return false;
    out.store_ = &store;
    out.path_ = normalizeKeyPath(key);
    return true;
}

bool RegistryKey::open(RegistryKey& out, std::string_view key, RegistryStore& store) {
    out.close();
    std::string path = normalizeKeyPath(key);
    // An empty path is refused here, although keyExists treats it as the root.
    if (path.empty() || !store.keyExists(path))
        return false;
    out.store_ = &store;
    out.path_ = path;
    return true;
}

// A RegistryKey that was never created or opened has no store, and each of its calls returns
// Error.
RegistryStatus RegistryKey::queryValue(std::string_view name, RegistryType* type, void* data,
                                       uint32_t* size) const {
    if (!store_)
        return RegistryStatus::Error;
    return store_->queryValue(path_, name, type, data, size);
}

RegistryStatus RegistryKey::setValue(std::string_view name, RegistryType type, const void* data,
                                     uint32_t size) const {
    if (!store_)
        return RegistryStatus::Error;
    return store_->setValue(path_, name, type, data, size);
}

RegistryStatus RegistryKey::enumValue(uint32_t index, char* name, uint32_t* nameCapacity,
                                      RegistryType* type, void* data, uint32_t* dataSize) const {
    if (!store_)
        return RegistryStatus::Error;
    return store_->enumValue(path_, index, name, nameCapacity, type, data, dataSize);
}

} // namespace platform
