#include "platform/set_aside_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace kez {

namespace {

// One entry a line: its kind, a tab, the path, and for a link a tab and its
// text; a backslash, tab or line end inside a path or text is escaped.
constexpr std::string_view kLink = "link";
constexpr std::string_view kBack = "back";
constexpr std::string_view kWork = "work";
constexpr std::string_view kGone = "gone";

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

std::string ReadLinkText(const std::string& path) {
    std::string text(4096, '\0');
    const ssize_t got = ::readlink(path.c_str(), text.data(), text.size());
    if (got < 0) return {};
    text.resize(static_cast<std::size_t>(got));
    return text;
}

}  // namespace

SetAsideRecord::~SetAsideRecord() {
    if (fd_ >= 0) ::close(fd_);
}

void SetAsideRecord::Place(const std::string& folder) {
    Close();
    folder_ = NormaliseFolder(folder);
    file_ = RecordFile(folder_);
    char here[4096];
    current_ = ::getcwd(here, sizeof here) != nullptr ? NormaliseFolder(here) : std::string();
    placed_ = true;
}

std::string SetAsideRecord::Absolute(const std::string& path) const {
    return !path.empty() && path.front() == '/' ? path : current_ + path;
}

bool SetAsideRecord::Append(std::string_view kind, const std::string& path, const std::string& text) {
    if (!placed_) return true;
    if (fd_ < 0) {
        fd_ = OpenRecord(file_, O_WRONLY | O_CREAT | O_APPEND);
        if (fd_ < 0) return false;
        SyncFolder(folder_);
    }
    std::string line(kind);
    line += '\t';
    line += Escaped(Absolute(path));
    if (kind == kLink) {
        line += '\t';
        line += Escaped(text);
    }
    line += '\n';
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t put = ::write(fd_, line.data() + done, line.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return ::fdatasync(fd_) == 0;
}

bool SetAsideRecord::LinkAside(const std::string& path, const std::string& text) {
    if (!Append(kLink, path, text)) return false;
    links_[path] = text;
    return true;
}

void SetAsideRecord::LinkBack(const std::string& path) {
    if (links_.erase(path) > 0) (void)Append(kBack, path, {});
}

bool SetAsideRecord::WorkMade(const std::string& path) {
    if (!Append(kWork, path, {})) return false;
    works_.insert(path);
    return true;
}

void SetAsideRecord::WorkGone(const std::string& path) {
    if (works_.erase(path) > 0) (void)Append(kGone, path, {});
}

void SetAsideRecord::Forget() {
    links_.clear();
    works_.clear();
    if (fd_ < 0 && placed_ && ::unlink(file_.c_str()) == 0) SyncFolder(folder_);
    Close();
}

void SetAsideRecord::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        if (links_.empty() && works_.empty() && ::unlink(file_.c_str()) == 0) SyncFolder(folder_);
    }
    links_.clear();
    works_.clear();
    placed_ = false;
}

LeftAside ReadSetAsideRecord(const std::string& folder) {
    LeftAside left;
    const std::string file = RecordFile(folder);
    const int fd = OpenRecord(file, O_RDONLY);
    if (fd < 0) return left;
    left.found = true;
    std::string text;
    char block[4096];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(block, static_cast<std::size_t>(got));
    }
    ::close(fd);
    // A line cut by the kill (no line end) was never acted on.
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string_view line = std::string_view(text).substr(at, end - at);
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        const std::string_view kind = line.substr(0, tab);
        std::string_view rest = line.substr(tab + 1);
        const std::size_t second = rest.find('\t');
        const std::string path = Unescaped(rest.substr(0, second));
        if (kind == kLink && second != std::string_view::npos) {
            left.links[path] = Unescaped(rest.substr(second + 1));
        } else if (kind == kBack) {
            left.links.erase(path);
        } else if (kind == kWork) {
            left.works.insert(path);
        } else if (kind == kGone) {
            left.works.erase(path);
        }
    }
    return left;
}

std::vector<std::string> PutBackWhatARunLeft(const std::string& folder) {
    const LeftAside left = ReadSetAsideRecord(folder);
    std::vector<std::string> lines;
    if (!left.found) return lines;
    for (const auto& [path, text] : left.links) {
        struct stat st {};
        const bool there = ::lstat(path.c_str(), &st) == 0;
        if (there && S_ISLNK(st.st_mode) && ReadLinkText(path) == text) continue;  // back before the kill
        if (there && !S_ISREG(st.st_mode)) {
            lines.push_back("The link " + path + " to " + text + " that a killed run set aside is not put back: " +
                            "something else stands at its name.");
            continue;
        }
        // The killed run's own file at the name goes (the file behind the link
        // was never written through it).
        if ((there && ::unlink(path.c_str()) != 0) || ::symlink(text.c_str(), path.c_str()) != 0) {
            lines.push_back("The link " + path + " to " + text + " that a killed run set aside could not be put back (" +
                            std::strerror(errno) + ").");
            continue;
        }
        lines.push_back("The link " + path + " to " + text + " that a killed run set aside is put back.");
    }
    for (const std::string& path : left.works) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) continue;
        if (::unlink(path.c_str()) == 0) {
            lines.push_back("The work file " + path + " that a killed run left is removed.");
        } else {
            lines.push_back("The work file " + path + " that a killed run left could not be removed (" +
                            std::strerror(errno) + ").");
        }
    }
    if (::unlink(RecordFile(folder).c_str()) == 0) SyncFolder(NormaliseFolder(folder));
    return lines;
}

}  // namespace kez
