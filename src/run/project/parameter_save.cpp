// The writer of "Param.txt": every key in the table's order, written to a work
// file and moved over the old file once it is completely on disk, so that a
// failure never leaves a file cut short in its place.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "model/messages/file_detail.h"
#include "model/messages/history.h"
#include "model/text/text_format.h"
#include "platform/file_replacement.h"
#include "platform/locking_attribute.h"
#include "run/project/parameter_file.h"
#include "run/project/parameter_finding_words.h"

namespace kez {

void AppendParameterValue(std::string& out, const ParameterKey& key, const ParameterSlot& slot) {
    switch (key.kind) {
        case ParameterKind::Flag: {
            // A flag that holds no character (a key without a default that the file
            // lacked) or a blank is written as one blank, which reads back as a
            // blank: never a NUL or another control byte in the file, and never an
            // empty field, which the load names as a value left out.
            const char flag = *std::get<char*>(slot);
            out.push_back(IsParameterTrimmed(flag) ? ' ' : flag);
            break;
        }
        case ParameterKind::Real: AppendDefaultReal(out, *std::get<double*>(slot)); break;
        case ParameterKind::Integer: out += std::to_string(*std::get<int*>(slot)); break;
        case ParameterKind::Byte: out += std::to_string(static_cast<int>(*std::get<std::uint8_t*>(slot))); break;
        case ParameterKind::Text:
        case ParameterKind::Text12:
        case ParameterKind::Text4: out += *std::get<std::string*>(slot); break;
    }
}

namespace {

void AppendValue(std::string& out, const ParameterKey& key, const ParameterSlot& slot) {
    out.push_back('\t');
    AppendParameterValue(out, key, slot);
}

// Each element a save writes, with the line it writes it on (counted from 1).
using WrittenElement = std::function<void(const ParameterKey&, const ParameterIndex&, int line)>;

void AppendLines(std::string& out, ParameterStore& store, const ParameterLineForm& form, int& line,
                 const WrittenElement* written) {
    if (form.key == ParameterKeyId::None) {
        out += "\r\n";
        ++line;
        return;
    }
    const ParameterKey& key = KeyOf(form.key);
    ParameterIndex index{};
    if (form.chunk == 0) {
        ++line;
        out += key.name;
        out += "[1]";
        AppendValue(out, key, key.slot(store, index));
        if (written) (*written)(key, index, line);
        out += "\r\n";
        return;
    }
    const int last = key.rank - 1;
    // Leading indices over their whole dimensions, the first outermost.
    for (int d = 0; d < last; ++d) index[static_cast<std::size_t>(d)] = key.dims[static_cast<std::size_t>(d)].low;
    for (;;) {
        for (int a = form.first; a <= form.last; a += form.chunk) {
            const int b = a + form.chunk - 1;
            ++line;
            out += key.name;
            out.push_back('[');
            for (int d = 0; d < last; ++d) {
                out += std::to_string(index[static_cast<std::size_t>(d)]);
                out.push_back(',');
            }
            out += std::to_string(a);
            if (form.chunk > 1) {
                out.push_back('-');
                out += std::to_string(b);
            }
            out.push_back(']');
            for (int e = a; e <= b; ++e) {
                index[static_cast<std::size_t>(last)] = e;
                AppendValue(out, key, key.slot(store, index));
                if (written) (*written)(key, index, line);
            }
            out += "\r\n";
        }
        int d = last - 1;
        while (d >= 0) {
            const auto u = static_cast<std::size_t>(d);
            if (++index[u] <= key.dims[u].high) break;
            index[u] = key.dims[u].low;
            --d;
        }
        if (d < 0) break;
    }
}

std::string FormatParameterText(const ParameterStore& store, const WrittenElement* written) {
    // The slots give mutable access; the writer only reads through them.
    ParameterStore& readOnly = const_cast<ParameterStore&>(store);
    std::string out;
    out.reserve(200000);
    int line = 0;
    for (const ParameterLineForm& form : ParameterLineForms()) AppendLines(out, readOnly, form, line, written);
    return out;
}

}  // namespace

std::string FormatParameterFile(const ParameterStore& store) { return FormatParameterText(store, nullptr); }

std::string ParameterFilePath(Context& ctx) { return ctx.files.Resolve(ctx.run.ProjectFolder, "Param.TXT"); }

std::string ParameterFileLock(Context& ctx) {
    const OutputName file = ctx.outputs.Look(ParameterFilePath(ctx));
    if (file.at != Standing::File) return {};
    // The attribute first: it holds whatever the mode says.
    if (const std::string attribute = LockingAttribute(file.file); !attribute.empty()) {
        return file.file + " is marked " + attribute + ": " + AttributeAdvice(attribute) + " to let it be saved";
    }
    if (file.isProtected) return file.file + " is " + ProtectedText(file);
    return {};
}

bool WriteParameterFile(Context& ctx, std::string* why) {
    // Every element with the line the save writes it on: once the file is
    // replaced, a refusal names these lines. A built-in value stays one.
    GivenElementRecord lines;
    lines.Start(ctx.params);
    const WrittenElement onLine = [&](const ParameterKey& key, const ParameterIndex& index, int line) {
        const std::optional<GivenElement> before = ctx.run.GivenElements.Find(key, index);
        const bool builtIn = before && before->BuiltIn && before->Value == ValueAt(key.slot(ctx.params, index));
        lines.Note(key, index, line, builtIn);
    };
    const std::string text = FormatParameterText(ctx.params, &onLine);
    const std::string target = ParameterFilePath(ctx);
    // A file the planner protected is never replaced: the save names what protects it.
    if (const std::string lock = ParameterFileLock(ctx); !lock.empty()) {
        if (why) *why = lock;
        return false;
    }
    // Written first to the work name the outputs' whole replacements use
    // ("." + the name + ".part", in the exact spelling of the file it replaces):
    // no file of the planner's, of whatever case, is ever taken for it.
    FileReplacement save(ctx.outputs, target);
    bool written = false;
    int error = 0;
    if (std::FILE* out = save.OpenWork()) {
        written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
        // The planner's own input: on disk before it takes the name, so that a
        // crash never leaves a "Param.txt" cut short. (The move gives it the
        // permissions, owner, group, ACL and extended attributes of the file it
        // replaces.)
        if (written && (std::fflush(out) != 0 || ::fsync(::fileno(out)) != 0)) written = false;
        error = written ? 0 : errno;
        if (std::fclose(out) != 0) {
            if (written) error = errno;
            written = false;
        }
    } else {
        error = errno;
    }
    if (!written) {
        save.Abandon();
        // The file the planner knows, in the same folder as the work file.
        if (why) *why = FileDetail(target, 0, WriteProblem(error));
        return false;
    }
    errno = 0;
    if (!save.Commit()) {
        error = errno;
        if (why) *why = FileDetail(target, 0, "not replaced: " + std::string(std::strerror(error != 0 ? error : EIO)));
        return false;
    }
    ctx.run.GivenElements = std::move(lines);
    ctx.run.ParameterFileFindings.clear();  // the lines they name are gone
    ctx.run.ParameterFileMisread.clear();
    ctx.run.ParameterFileRounded.clear();
    return true;
}

bool SaveParametersAtRunStart(Context& ctx, std::string* why) {
    const std::string& misread = ctx.run.ParameterFileMisread;
    if (!misread.empty()) {
        AddHistoryLine(ctx, "Param.txt left as written, not saved: the run read a line of it otherwise than written (" +
                                misread + ").");
        return true;
    }
    // A number a save would round stays as the planner (or a calibration script) wrote it.
    if (const std::string& rounded = ctx.run.ParameterFileRounded; !rounded.empty()) {
        AddHistoryLine(ctx, "Param.txt left as written, not saved: a save would round a number of it (" + rounded + ").");
        return true;
    }
    // A file the planner protected (its mode, or the immutable or append-only
    // attribute) stays as written; the run goes on with what it read.
    if (const std::string lock = ParameterFileLock(ctx); !lock.empty()) {
        AddHistoryLine(ctx, "Param.txt left as written, not saved: " + lock + ".");
        return true;
    }
    return WriteParameterFile(ctx, why);
}

}  // namespace kez
