#include "platform/set_aside_record.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <utility>

#include "platform/file_identity.h"
#include "platform/file_steps.h"
#include "platform/files.h"
#include "platform/output_files.h"
#include "platform/set_aside_lines.h"
#include "platform/text_sum.h"

namespace kez {

using namespace door;  // NOLINT(google-build-using-namespace): the door's own steps

namespace set_aside {

namespace {

std::string Escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            default: out += c;
        }
    }
    return out;
}

std::string Unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
    }
    return out;
}

// The line without its check (the last field: kCheck and the sum of the text
// before its tab), where it carries one; `damaged` where that check does not
// hold. None where the line carries no check.
std::optional<std::string_view> CheckedLine(std::string_view line, bool& damaged) {
    damaged = false;
    const std::size_t tab = line.rfind('\t');
    const std::string_view last = tab == std::string_view::npos ? line : line.substr(tab + 1);
    if (!last.starts_with(kCheck) || last.size() != kCheck.size() + 16) return std::nullopt;
    const std::string_view text = line.substr(0, tab == std::string_view::npos ? 0 : tab);
    const std::optional<std::uint64_t> sum = SumFromText(last.substr(kCheck.size()));
    damaged = tab == std::string_view::npos || !sum || *sum != SumOf(text).sum;
    return text;
}

// A line's fields, as written between its tabs.
std::vector<std::string> SplitFields(std::string_view line) {
    std::vector<std::string> fields;
    for (std::size_t from = 0;;) {
        const std::size_t tab = line.find('\t', from);
        fields.push_back(Unescaped(line.substr(from, tab == std::string_view::npos ? tab : tab - from)));
        if (tab == std::string_view::npos) break;
        from = tab + 1;
    }
    return fields;
}

std::string TimeText(std::int64_t seconds, std::uint32_t nanoseconds) {
    return std::to_string(seconds) + "." + std::to_string(nanoseconds);
}

// A run's file as it was made alone (its length and modification time left out).
RunFile AsMade(RunFile file) {
    file.whole = false;
    return file;
}

template <typename Number>
bool NumberOf(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool TimeOf(std::string_view text, std::int64_t& seconds, std::uint32_t& nanoseconds) {
    const std::size_t dot = text.find('.');
    return dot != std::string_view::npos && NumberOf(text.substr(0, dot), seconds) &&
           NumberOf(text.substr(dot + 1), nanoseconds) && nanoseconds < 1000000000u;
}

// A text's length and sum ("length/sum", "-" for none); none when it does not read.
std::optional<std::optional<TextSum>> TextSumOf(std::string_view field) {
    if (field == "-") return std::optional<TextSum>();
    const std::size_t slash = field.find('/');
    TextSum text;
    if (slash == std::string_view::npos || !NumberOf(field.substr(0, slash), text.length)) return std::nullopt;
    const std::optional<std::uint64_t> sum = SumFromText(field.substr(slash + 1));
    if (!sum) return std::nullopt;
    text.sum = *sum;
    return std::optional<TextSum>(text);
}

std::string TextSumField(const std::optional<TextSum>& text) {
    return text ? std::to_string(text->length) + "/" + SumText(text->sum) : std::string("-");
}

// A file written in place as a start found it ("length/seconds.nanoseconds/sum");
// none when it does not read.
std::optional<InPlaceFile::Found> FoundOf(std::string_view field) {
    const std::size_t first = field.find('/');
    const std::size_t second = first == std::string_view::npos ? first : field.find('/', first + 1);
    InPlaceFile::Found found;
    if (second == std::string_view::npos || !NumberOf(field.substr(0, first), found.text.length) ||
        !TimeOf(field.substr(first + 1, second - first - 1), found.modifiedSeconds, found.modifiedNanoseconds)) {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> sum = SumFromText(field.substr(second + 1));
    if (!sum) return std::nullopt;
    found.text.sum = *sum;
    return found;
}

// A run's file as its fields give it (FileFields), `extra` more fields after
// them; none when they do not read.
std::optional<RunFile> FileOfFields(const std::vector<std::string>& fields, std::size_t at, bool whole,
                                    std::size_t extra = 0) {
    if (fields.size() != at + (whole ? 3 : 1) + extra) return std::nullopt;
    RunFile file;
    const std::string_view made = fields[at];
    const std::size_t slash = made.find('/');
    if (slash == std::string_view::npos || !NumberOf(made.substr(0, slash), file.inode)) return std::nullopt;
    const std::string_view born = made.substr(slash + 1);
    if (born.starts_with("-/")) {
        // No birth time kept: the file's handle.
        file.handle = std::string(born.substr(2));
        const std::size_t colon = file.handle.find(':');
        const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
        if (colon == std::string::npos || colon == 0 || colon + 1 == file.handle.size() ||
            !std::all_of(file.handle.begin(), file.handle.begin() + static_cast<std::ptrdiff_t>(colon),
                         [](char c) { return (c >= '0' && c <= '9') || c == '-'; }) ||
            !std::all_of(file.handle.begin() + static_cast<std::ptrdiff_t>(colon) + 1, file.handle.end(), hex)) {
            return std::nullopt;
        }
    } else if (born != "-") {
        if (!TimeOf(born, file.bornSeconds, file.bornNanoseconds)) return std::nullopt;
        file.born = true;
    }
    if (whole) {
        file.whole = true;
        if (!NumberOf(std::string_view(fields[at + 1]), file.size) ||
            !TimeOf(fields[at + 2], file.modifiedSeconds, file.modifiedNanoseconds)) {
            return std::nullopt;
        }
    }
    return file;
}

// A file written in place as its fields give it: the file (FileFields), and
// for one about to be written, in a record of this version, what it held and
// the run's text, then how a start found it; none when they do not read.
std::optional<InPlaceFile> InPlaceOfFields(const std::vector<std::string>& fields, std::size_t at, bool whole) {
    if (whole || fields.size() == at + 1) {
        const std::optional<RunFile> file = FileOfFields(fields, at, whole);
        if (!file) return std::nullopt;
        return InPlaceFile{*file, std::nullopt, std::nullopt, std::nullopt};
    }
    const std::size_t extra = fields.size() - at - 1;
    if (extra != 2 && extra != 3) return std::nullopt;
    const std::optional<RunFile> file = FileOfFields(fields, at, false, extra);
    if (!file) return std::nullopt;
    const std::optional<std::optional<TextSum>> before = TextSumOf(fields[at + 1]);
    const std::optional<std::optional<TextSum>> given = TextSumOf(fields[at + 2]);
    if (!before || !given) return std::nullopt;
    InPlaceFile entry{*file, *before, *given, std::nullopt};
    if (extra == 3) {
        entry.found = FoundOf(fields[at + 3]);
        if (!entry.found) return std::nullopt;
    }
    return entry;
}

std::optional<RunFile> FromStatx(const struct statx& st, bool whole) {
    if ((st.stx_mask & STATX_INO) == 0) return std::nullopt;
    RunFile file;
    file.inode = st.stx_ino;
    if ((st.stx_mask & STATX_BTIME) != 0) {
        file.born = true;
        file.bornSeconds = st.stx_btime.tv_sec;
        file.bornNanoseconds = st.stx_btime.tv_nsec;
    }
    if (whole) {
        file.whole = true;
        file.size = st.stx_size;
        file.modifiedSeconds = st.stx_mtime.tv_sec;
        file.modifiedNanoseconds = st.stx_mtime.tv_nsec;
    }
    return file;
}

constexpr unsigned kRunFileMask = STATX_INO | STATX_BTIME | STATX_SIZE | STATX_MTIME;

// The file's handle as the file system gives it (name_to_handle_at, a link
// not followed), "type:hexadecimal bytes"; "" where it gives none.
std::string HandleText(int folder, const char* path, int flags) {
    union {
        struct file_handle handle;
        unsigned char room[sizeof(struct file_handle) + MAX_HANDLE_SZ];
    } buffer {};
    buffer.handle.handle_bytes = MAX_HANDLE_SZ;
    int mount = 0;
    if (::name_to_handle_at(folder, path, &buffer.handle, &mount, flags) != 0) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text = std::to_string(buffer.handle.handle_type) + ":";
    const unsigned char* bytes = buffer.room + offsetof(struct file_handle, f_handle);
    for (unsigned i = 0; i < buffer.handle.handle_bytes && i < MAX_HANDLE_SZ; ++i) {
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 15];
    }
    return text;
}

// `path` from the folder the process is in, when it is not whole.
std::string Whole(const std::string& path) {
    if (!path.empty() && path.front() == kPathSeparator) return path;
    char here[4096];
    if (::getcwd(here, sizeof here) == nullptr) return path;
    return NormaliseFolder(here) + path;
}

std::string WholeFolder(const std::string& folder) { return NormaliseFolder(Whole(folder)); }

// The folder as the system finds it, links and parents' names ("..") followed;
// whole as given when it cannot be found.
std::string Resolved(const std::string& folder) {
    char* real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
    if (real == nullptr) return WholeFolder(folder);
    std::string resolved = NormaliseFolder(real);
    std::free(real);
    return resolved;
}

// The record opened as `flags` say: never through a link, never waiting (a pipe
// at its name), and only when a regular file stands there; -1 otherwise.
int OpenRecord(const std::string& file, int flags) {
    const int fd = ::open(file.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

}  // namespace

std::string Line(std::string_view kind, const RecordedName& name, const std::vector<std::string>& fields) {
    std::string line(kind);
    line += '\t';
    if (!name.folder.empty()) {
        line += Escaped(name.folder);
        line += '\t';
    }
    line += Escaped(name.name);
    for (const std::string& field : fields) {
        line += '\t';
        line += Escaped(field);
    }
    const std::string check = std::string(kCheck) + SumText(SumOf(line).sum);
    line += '\t';
    line += check;
    line += '\n';
    return line;
}

std::string TargetField(const std::optional<FileIdentity>& target) {
    return target ? std::to_string(target->device) + "/" + std::to_string(target->inode) : std::string("-");
}

// The fields of a run's file: as it was made, then (moved there whole) its length
// and modification time.
std::vector<std::string> FileFields(const RunFile& file) {
    std::vector<std::string> fields{std::to_string(file.inode) + "/" +
                                    (file.born              ? TimeText(file.bornSeconds, file.bornNanoseconds)
                                     : file.handle.empty() ? std::string("-")
                                                            : "-/" + file.handle)};
    if (file.whole) {
        fields.push_back(std::to_string(file.size));
        fields.push_back(TimeText(file.modifiedSeconds, file.modifiedNanoseconds));
    }
    return fields;
}

std::vector<std::string> InPlaceFields(const InPlaceFile& entry) {
    std::vector<std::string> fields = FileFields(AsMade(entry.file));
    fields.push_back(TextSumField(entry.before));
    fields.push_back(TextSumField(entry.given));
    if (entry.found) {
        fields.push_back(std::to_string(entry.found->text.length) + "/" +
                         TimeText(entry.found->modifiedSeconds, entry.found->modifiedNanoseconds) + "/" +
                         SumText(entry.found->text.sum));
    }
    return fields;
}

// The folder `folder` as it was made, none when it cannot be looked at.
std::optional<RunFile> FolderMade(const std::string& folder) { return RunFileAt(folder.empty() ? "." : folder, false); }

// The record's first line: its folder as it was made.
std::string SelfLine(const RunFile& self) {
    RunFile made = self;
    made.whole = false;
    return Line(kSelf, RecordedName{{}, FileFields(made)[0]}, {});
}

// The folder's entry for a file made or removed in it is on disk.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

std::string RecordFile(const std::string& folder) {
    return NormaliseFolder(folder) + std::string(SetAsideRecord::kName);
}

// A name with its folder as the system finds it.
std::string ResolvedPath(const std::string& path) {
    const std::string folder = FolderOf(path);
    return Resolved(folder) + path.substr(folder.size());
}

HeldFolders ResolvedFolders(const HeldFolders& held) {
    HeldFolders resolved;
    for (const HeldFolder& folder : held) resolved.push_back({folder.word, Resolved(folder.path)});
    return resolved;
}

HeldFolders WholeFolders(const HeldFolders& held) {
    HeldFolders whole;
    for (const HeldFolder& folder : held) whole.push_back({folder.word, WholeFolder(folder.path)});
    return whole;
}

// The name of `path` relative to `folder` when it lies in it: below it, never
// through a parent's name ("..").
std::optional<std::string> Within(const std::string& path, const std::string& folder) {
    if (folder.empty() || path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) {
        return std::nullopt;
    }
    std::string rest = path.substr(folder.size());
    for (std::size_t at = 0; at <= rest.size();) {
        std::size_t end = rest.find(kPathSeparator, at);
        if (end == std::string::npos) end = rest.size();
        const std::string_view part = std::string_view(rest).substr(at, end - at);
        if (part.empty() || part == "..") return std::nullopt;
        at = end + 1;
    }
    return rest;
}

// The folder of `folders` (as the system finds them) that `path` (the same)
// lies in, the innermost where one lies in another, and its name there; none
// when it lies in none of them.
std::optional<std::size_t> FolderHolding(const std::vector<std::string>& folders, const std::string& path,
                                         std::string& rest) {
    std::optional<std::size_t> best;
    std::size_t longest = 0;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (folders[i].size() <= longest) continue;
        if (std::optional<std::string> within = Within(path, folders[i])) {
            best = i;
            rest = std::move(*within);
            longest = folders[i].size();
        }
    }
    return best;
}

bool WriteWhole(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

std::string ReadLinkText(const std::string& path) {
    std::string text(4096, '\0');
    const ssize_t got = ::readlink(path.c_str(), text.data(), text.size());
    if (got < 0) return {};
    text.resize(static_cast<std::size_t>(got));
    return text;
}

}  // namespace set_aside

using namespace set_aside;  // NOLINT(google-build-using-namespace): the record's own lines

bool MadeAs(const RunFile& made, const RunFile& now) {
    if (made.inode != now.inode) return false;
    if (made.born && now.born &&
        (made.bornSeconds != now.bornSeconds || made.bornNanoseconds != now.bornNanoseconds)) {
        return false;
    }
    return made.handle.empty() || now.handle.empty() || made.handle == now.handle;
}

bool KnownAs(const RunFile& made, const RunFile& now) {
    return MadeAs(made, now) && ((made.born && now.born) || (!made.handle.empty() && !now.handle.empty()));
}

std::optional<RunFile> RunFileOf(int fd, bool whole) {
    struct statx st {};
    if (::statx(fd, "", AT_EMPTY_PATH, kRunFileMask, &st) != 0) return std::nullopt;
    std::optional<RunFile> file = FromStatx(st, whole);
    if (file) file->handle = HandleText(fd, "", AT_EMPTY_PATH);
    return file;
}

std::optional<RunFile> RunFileAt(const std::string& path, bool whole) {
    struct statx st {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, kRunFileMask, &st) != 0) return std::nullopt;
    std::optional<RunFile> file = FromStatx(st, whole);
    if (file) file->handle = HandleText(AT_FDCWD, path.c_str(), 0);
    return file;
}

std::string LinkNameBeside(const std::string& path) {
    const std::string folder = FolderOf(path);
    return folder + "." + path.substr(folder.size()) + ".link";
}

namespace {

constexpr std::string_view kOwnEnd = ".new";
constexpr std::size_t kOwnDigits = 16;

}  // namespace

std::string OwnNameBeside(const std::string& path) {
    const std::string folder = FolderOf(path);
    std::string own = path.substr(folder.size());
    if (const std::string_view replaced = ReplacedByWorkName(own); !replaced.empty()) own = std::string(replaced);
    if (own.size() > 1 && own.front() == '.') own.erase(0, 1);
    unsigned char drawn[kOwnDigits / 2] = {};
    std::size_t got = 0;
    while (got < sizeof drawn) {
        const ssize_t n = ::getrandom(drawn + got, sizeof drawn - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR) {
            // No random source: the clock's nanoseconds and the process stand in.
            timespec now {};
            ::clock_gettime(CLOCK_REALTIME, &now);
            const std::uint64_t mixed = static_cast<std::uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15ull ^
                                        (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
                                        static_cast<std::uint64_t>(::getpid());
            std::memcpy(drawn, &mixed, sizeof drawn);
            break;
        }
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string digits;
    for (const unsigned char byte : drawn) {
        digits += kHex[byte >> 4];
        digits += kHex[byte & 15];
    }
    return folder + "." + own + "." + digits + std::string(kOwnEnd);
}

bool IsOwnName(std::string_view name, std::string_view of) {
    // "." + a name + "." + the digits + ".new".
    if (name.size() < 2 + 1 + kOwnDigits + kOwnEnd.size() || name.front() != '.' || !name.ends_with(kOwnEnd)) {
        return false;
    }
    const std::string_view rest = name.substr(0, name.size() - kOwnEnd.size());
    const std::string_view digits = rest.substr(rest.size() - kOwnDigits);
    if (rest[rest.size() - kOwnDigits - 1] != '.') return false;
    if (!std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); })) {
        return false;
    }
    if (of.empty()) return true;
    // Beside the file of that name: the name between the first dot and the digits.
    if (of.size() > 1 && of.front() == '.') of.remove_prefix(1);
    return rest.substr(1, rest.size() - kOwnDigits - 2) == of;
}

bool PutLinkOver(const std::string& path, const std::string& text, const std::function<void()>& step,
                 const std::function<bool(const std::function<int()>& change)>& guarded) {
    const auto made = [&](const std::function<int()>& change) { return guarded ? guarded(change) : change() == 0; };
    const std::string beside = LinkNameBeside(path);
    if (step) step();
    // The same link a killed run left there; anything else stays, and the
    // link is not made over it.
    struct stat st {};
    if (::lstat(beside.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ReadLinkText(beside) == text) {
        (void)made([&] { return ::unlink(beside.c_str()); });
    }
    if (!made([&] { return ::symlink(text.c_str(), beside.c_str()); })) return false;
    if (step) step();
    if (made([&] { return ::rename(beside.c_str(), path.c_str()); })) return true;
    const int error = errno;
    (void)made([&] { return ::unlink(beside.c_str()); });
    errno = error;
    return false;
}

SetAsideRecord::~SetAsideRecord() {
    for (File& file : files_) {
        if (file.fd >= 0) ::close(file.fd);
    }
}

void SetAsideRecord::Place(const HeldFolders& held) {
    Close();
    files_.clear();
    fileOfHeld_.clear();
    heldResolved_.clear();
    for (const HeldFolder& folder : held) {
        const std::string given = NormaliseFolder(folder.path);
        const std::string resolved = Resolved(given);
        heldResolved_.push_back(resolved);
        std::size_t index = 0;
        while (index < files_.size() && files_[index].resolved != resolved) ++index;
        if (index == files_.size()) {
            File file;
            file.folder = given;
            file.resolved = resolved;
            file.path = RecordFile(given);
            struct stat st {};
            file.earlier = ::lstat(file.path.c_str(), &st) == 0;
            files_.push_back(std::move(file));
        }
        fileOfHeld_.push_back(index);
    }
    placed_ = !files_.empty();
}

std::size_t SetAsideRecord::RecordOf(const std::string& path, const std::string& link, RecordedName& name) const {
    const std::string whole = ResolvedPath(Whole(path));
    std::string rest;
    if (const std::optional<std::size_t> held = FolderHolding(heldResolved_, whole, rest)) {
        name = RecordedName{std::string(kHere), std::move(rest)};
        return fileOfHeld_[*held];
    }
    // In none of the run's folders: the record of the link whose file it lies beside.
    name = RecordedName{{}, whole};
    if (const auto it = linkEntry_.find(link); it != linkEntry_.end()) return it->second.record;
    return 0;
}

bool SetAsideRecord::Append(std::size_t record, std::string line, bool sync) {
    if (!placed_) return true;
    File& file = files_[record];
    if (file.fd < 0) {
        file.fd = OpenRecord(file.path, O_RDWR | O_CREAT | O_APPEND);
        if (file.fd < 0) return false;
        // A line a kill cut short was never acted on: it goes, so that the
        // line added does not complete it.
        struct stat st {};
        off_t keep = 0;
        if (::fstat(file.fd, &st) == 0 && st.st_size > 0) {
            std::string held(static_cast<std::size_t>(st.st_size), '\0');
            const ssize_t got = ::pread(file.fd, held.data(), held.size(), 0);
            const std::size_t whole = got > 0 ? held.rfind('\n', static_cast<std::size_t>(got) - 1) : std::string::npos;
            keep = whole == std::string::npos ? 0 : static_cast<off_t>(whole + 1);
            if (got == st.st_size && keep < st.st_size && ::ftruncate(file.fd, keep) != 0) return false;
            if (got != st.st_size) keep = st.st_size;
        }
        // A record begun: its folder first, as it was made.
        if (keep == 0) {
            const std::optional<RunFile> self = FolderMade(file.folder);
            if (self) line = SelfLine(*self) + line;
        }
    }
    // The record's name on disk before its first synced entry.
    if (sync && !file.durable) {
        SyncFolder(file.folder);
        file.durable = true;
    }
    return WriteWhole(file.fd, line) && (!sync || ::fdatasync(file.fd) == 0);
}

bool SetAsideRecord::LinkAside(const std::string& path, const std::string& text) {
    Entry entry;
    entry.record = RecordOf(path, {}, entry.name);
    // With the file it leads to now: a start puts it back only where it leads there still.
    const std::string target = TargetField(IdentityOf(path));
    if (!Append(entry.record, Line(kLink, entry.name, {text, target}))) return false;
    links_[path] = LeftLink{text, {}, target};
    linkEntry_[path] = std::move(entry);
    return true;
}

void SetAsideRecord::LinkBack(const std::string& path) {
    if (links_.erase(path) == 0) return;
    const Entry entry = linkEntry_[path];
    linkEntry_.erase(path);
    (void)Append(entry.record, Line(kBack, entry.name, {}));
}

bool SetAsideRecord::FileAt(const std::string& path, const RunFile& file) {
    const auto it = linkEntry_.find(path);
    if (it == linkEntry_.end()) return true;
    if (!Append(it->second.record, Line(file.whole ? kWhole : kFile, it->second.name, FileFields(file)))) return false;
    links_[path].files.push_back(file);
    return true;
}

const LeftLink* SetAsideRecord::LinkAt(const std::string& path) const {
    const auto it = links_.find(path);
    return it == links_.end() ? nullptr : &it->second;
}

bool SetAsideRecord::WorkMade(const std::string& path, const std::string& link, const std::optional<RunFile>& made,
                              bool synced) {
    Entry entry;
    entry.record = RecordOf(path, link, entry.name);
    entry.synced = synced;
    std::string lines = Line(kWork, entry.name, {});
    if (made) lines += Line(kFile, entry.name, FileFields(AsMade(*made)));
    if (!Append(entry.record, std::move(lines), synced)) return false;
    works_[path] = made ? std::optional<RunFile>(AsMade(*made)) : std::nullopt;
    workEntry_[path] = std::move(entry);
    return true;
}

bool SetAsideRecord::WorkIs(const std::string& path, const RunFile& made) {
    const auto it = workEntry_.find(path);
    if (it == workEntry_.end()) return true;
    if (!Append(it->second.record, Line(kFile, it->second.name, FileFields(AsMade(made))), it->second.synced)) {
        return false;
    }
    works_[path] = AsMade(made);
    return true;
}

bool SetAsideRecord::WritingInPlace(const std::string& path, const std::string& link, const RunFile& file,
                                    const std::optional<TextSum>& before, const std::optional<TextSum>& given) {
    Entry entry;
    entry.record = RecordOf(path, link, entry.name);
    const InPlaceFile writing{file, before, given, std::nullopt};
    if (!Append(entry.record, Line(kFile, entry.name, InPlaceFields(writing)))) return false;
    writingInPlace_[path] = std::move(entry);
    return true;
}

bool SetAsideRecord::WrittenInPlace(const std::string& path, const std::string& link, const RunFile& whole) {
    writingInPlace_.erase(path);
    Entry entry;
    entry.record = RecordOf(path, link, entry.name);
    return Append(entry.record, Line(kWhole, entry.name, FileFields(whole)));
}

void SetAsideRecord::WorkGone(const std::string& path) {
    if (works_.erase(path) == 0) return;
    const Entry entry = workEntry_[path];
    workEntry_.erase(path);
    (void)Append(entry.record, Line(kGone, entry.name, {}), entry.synced);
}

bool SetAsideRecord::Holds(std::size_t record) const {
    for (const auto& [path, entry] : linkEntry_) {
        if (entry.record == record) return true;
    }
    for (const auto& [path, entry] : workEntry_) {
        if (entry.record == record) return true;
    }
    for (const auto& [path, entry] : writingInPlace_) {
        if (entry.record == record) return true;
    }
    return false;
}

void SetAsideRecord::Forget() {
    links_.clear();
    linkEntry_.clear();
    works_.clear();
    workEntry_.clear();
    Close();
}

void SetAsideRecord::Close() {
    for (std::size_t i = 0; i < files_.size(); ++i) {
        File& file = files_[i];
        if (file.fd < 0) continue;
        ::close(file.fd);
        file.fd = -1;
        // A record never synced goes without its folder's sync.
        if (!Holds(i) && !file.earlier && ::unlink(file.path.c_str()) == 0 && file.durable) SyncFolder(file.folder);
        file.durable = false;
    }
    links_.clear();
    linkEntry_.clear();
    works_.clear();
    workEntry_.clear();
    writingInPlace_.clear();
    placed_ = false;
}

LeftAside ReadSetAsideRecord(const std::string& folder) {
    const int fd = OpenRecord(RecordFile(folder), O_RDONLY);
    if (fd < 0) return {};
    std::string text;
    char block[4096];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(block, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return ReadSetAsideText(text, FolderMade(NormaliseFolder(folder)));
}

LeftAside ReadSetAsideText(std::string_view text, const std::optional<RunFile>& self) {
    LeftAside left;
    left.found = true;
    std::set<RecordedName> workNames;  // every work file the record names, gone or not
    // A line cut by the kill (no line end) was never acted on. A record of
    // this version (its first line carries its check) has every line checked:
    // a line a kill cut short is taken away before another is added.
    bool checkedFirst = false;
    if (const std::size_t first = text.find('\n'); first != std::string_view::npos) {
        bool damaged = false;
        checkedFirst = CheckedLine(text.substr(0, first), damaged).has_value();
    }
    std::size_t number = 0;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string_view::npos; at = end + 1) {
        ++number;
        std::string_view line = text.substr(at, end - at);
        // A line that carries its check is read only as it was written; one
        // that does not, in a record of an earlier version, is read as before.
        bool damaged = false;
        if (const std::optional<std::string_view> checked = CheckedLine(line, damaged)) {
            line = *checked;
        } else {
            damaged = checkedFirst;
        }
        if (damaged || (at == 0 && line.starts_with(std::string(kSelf) + "\t") &&
                        !FileOfFields(SplitFields(line), 1, false))) {
            // Not as a run wrote it: nothing of the record is acted on.
            LeftAside spoilt;
            spoilt.found = true;
            spoilt.damagedLine = number;
            return spoilt;
        }
        const std::vector<std::string> fields = SplitFields(line);
        if (fields.size() < 2) continue;
        const std::string_view kind = fields[0];
        if (kind == kSelf) {
            // The record's folder as it was made, on its first line only.
            const std::optional<RunFile> made = at == 0 ? FileOfFields(fields, 1, false) : std::nullopt;
            if (made) {
                left.self = made;
                left.copied = self.has_value() && !MadeAs(*made, *self);
            }
            continue;
        }
        // A whole path stands alone (a name outside the run's folders, or an
        // earlier version's entry); a folder's word comes before its name.
        const bool whole = !fields[1].empty() && fields[1].front() == kPathSeparator;
        const std::size_t named = whole ? 1 : 2;
        if (fields.size() <= named || (!whole && fields[1].empty())) continue;
        const RecordedName name{whole ? std::string() : fields[1], fields[named]};
        if (kind == kLink && (fields.size() == named + 2 || fields.size() == named + 3)) {
            // In a record of this version, with the file the link led to.
            std::optional<std::string> target;
            if (fields.size() == named + 3) target = fields[named + 2];
            left.links[name] = LeftLink{fields[named + 1], {}, target};
            left.named[name] = fields[named + 1];
            left.inPlace.erase(name);
        } else if (kind == kBack && fields.size() == named + 1) {
            left.links.erase(name);
        } else if (kind == kFile || kind == kWhole) {
            const bool synced = kind == kWhole;
            if (const auto link = left.links.find(name); link != left.links.end()) {
                if (const std::optional<RunFile> file = FileOfFields(fields, named + 1, synced)) {
                    link->second.files.push_back(*file);
                    left.runsFiles.push_back(*file);
                }
            } else if (const auto work = left.works.find(name); work != left.works.end()) {
                const std::optional<RunFile> file = FileOfFields(fields, named + 1, synced);
                if (file && !synced) work->second = file;  // the work file as it was made
                if (file) left.runsFiles.push_back(*file);
            } else if (left.named.count(name) == 0 && workNames.count(name) == 0) {
                // A file written in place, as last recorded.
                if (const std::optional<InPlaceFile> file = InPlaceOfFields(fields, named + 1, synced)) {
                    left.inPlace[name] = *file;
                }
            }
        } else if (kind == kWork && fields.size() == named + 1) {
            left.works[name] = std::nullopt;  // about to be made
            workNames.insert(name);
            left.inPlace.erase(name);
        } else if (kind == kGone && fields.size() == named + 1) {
            left.works.erase(name);
        }
    }
    return left;
}

}  // namespace kez
