// res list / res pack: resource archives; cat: an asset as the game opens it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "platform/files.h"
#include "resources/archive.h"
#include "resources/asset_file.h"
#include "tools/tool/commands.h"
#include "tools/tool/resource_output.h"

namespace fs = std::filesystem;

namespace {

Json entries_json(const std::vector<ArchiveEntry>& entries, uint32_t count) {
    Json j = Json::object();
    j["count"] = count;
    Json list = Json::array();
    for (const ArchiveEntry& e : entries) {
        Json o = Json::object();
        o["name"] = e.name;
        o["offset"] = e.offset;
        o["size"] = e.size;
        list.push(o);
    }
    j["entries"] = list;
    return j;
}

int list(const std::string& archive) {
    FILE* f = std::fopen(archive.c_str(), "rb");
    if (f == nullptr) return fail("cannot open " + archive);
    uint8_t word[4] = {};
    const bool has_count = std::fread(word, 1, 4, f) == 4;
    std::rewind(f);
    std::vector<ArchiveEntry> entries;
    const bool ok = has_count && read_archive_table(f, entries);
    std::fclose(f);
    if (!ok) return fail(archive + " has no entry table");
    const uint32_t count =
        static_cast<uint32_t>(word[0] | word[1] << 8 | word[2] << 16 | word[3] << 24);
    print_json(entries_json(entries, count));
    // A table shorter than its count is damaged: the entries present are shown all the same.
    return entries.size() == count ? 0 : 1;
}

// The folder's own name, also for "dir/" and "dir/.".
std::string folder_name(const fs::path& dir) {
    fs::path p = fs::absolute(dir).lexically_normal();
    if (!p.has_filename()) p = p.parent_path();
    return p.filename().string();
}

std::string ascii_lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A name that stays inside the output folder: relative, no "..", no empty component.
bool safe_relative_name(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

// Files whose loaders open the loose file alone: device textures (the texture library's own
// file reading), fire frames, and music and films (read through the media library). Packed,
// they would never be found.
const char* loose_only(const std::string& name) {
    const std::string n = ascii_lower(name);
    const auto ends = [&n](const char* tail) {
        const size_t t = std::strlen(tail);
        return n.size() >= t && n.compare(n.size() - t, t, tail) == 0;
    };
    if (n.rfind("textures/128x128/", 0) == 0) return "the 3D device's texture loader";
    if (n.rfind("textures/", 0) == 0 && ends(".tga")) return "the 3D device's texture loader";
    if (n.rfind("textures/fire", 0) == 0 && ends(".raw")) return "the fire frame loader";
    if (n.rfind("music/", 0) == 0) return "the music player";
    if (n.rfind("avis/", 0) == 0) return "the film player";
    return nullptr;
}

// An archive being extracted.
struct Extraction {
    FILE* file = nullptr;
    std::string archive;
    fs::path to;
    uint64_t archive_size = 0;
    bool damaged = false; // an entry was left out
};

// Entry i, whose name's first entry is `first`, into `o`, and its bytes into a file unless the
// archive is damaged there. False when reading or writing fails outright.
bool extract_entry(Extraction& x, size_t i, const ArchiveEntry& e, size_t first, Json& o) {
    o["name"] = e.name;
    o["index"] = static_cast<uint64_t>(i);
    o["size"] = e.size;
    const bool inside = static_cast<uint64_t>(e.offset) + e.size <= x.archive_size;
    // A name that fills its whole field has no end mark, and the game's lookup never matches it.
    o["reachable"] = first == i && inside && e.name.size() < k_archive_name_bytes;
    if (first != i) o["shadowed_by"] = static_cast<uint64_t>(first);
    std::string refusal;
    if (!inside)
        refusal = "has its data outside the archive (offset " + std::to_string(e.offset) +
                  ", size " + std::to_string(e.size) + ", archive " +
                  std::to_string(x.archive_size) + " bytes); the game finds no such entry";
    else if (!safe_relative_name(e.name))
        refusal = "has a name that would be written outside " + x.to.string() + "; not extracted";
    if (!refusal.empty()) {
        std::fprintf(stderr, "vantor-tool: %s: entry %zu (%s) %s\n", x.archive.c_str(), i,
                     e.name.c_str(), refusal.c_str());
        o["damaged"] = true;
        x.damaged = true;
        return true;
    }
    std::vector<uint8_t> data(e.size);
    if (std::fseek(x.file, static_cast<long>(e.offset), SEEK_SET) != 0 ||
        (e.size && std::fread(data.data(), 1, e.size, x.file) != e.size)) {
        fail("cannot read entry " + e.name + " of " + x.archive);
        return false;
    }
    const fs::path out = x.to / (first == i ? e.name : e.name + "~" + std::to_string(i));
    if (!write_new_file(out.string(), data)) {
        fail("cannot write " + out.string());
        return false;
    }
    o["written"] = out.string();
    return true;
}

// res extract ARCHIVE [ENTRY...] --to DIR: the archive's own entries (never the loose files
// that would win over them), each under DIR by its full name. An entry the game can never reach
// (a later one of a name, in any letter case) is written apart, as NAME~INDEX.
int extract(std::vector<std::string> args) {
    bool ok = true;
    const auto to = take_option(args, "--to", ok);
    if (!ok || !to || args.empty()) return usage("res extract ARCHIVE [ENTRY...] --to DIR");
    Extraction x;
    x.archive = args[0];
    x.to = *to;
    const std::vector<std::string> wanted(args.begin() + 1, args.end());
    x.file = std::fopen(x.archive.c_str(), "rb");
    if (x.file == nullptr) return fail("cannot open " + x.archive);
    std::vector<ArchiveEntry> entries;
    const bool has_table = read_archive_table(x.file, entries);
    std::error_code ec;
    x.archive_size = fs::file_size(x.archive, ec);
    std::map<std::string, size_t> first_of; // lower-case name -> index of its first entry
    for (size_t i = 0; i < entries.size(); ++i) first_of.emplace(ascii_lower(entries[i].name), i);
    std::vector<bool> found(wanted.size(), false);
    Json list = Json::array();
    bool failed = !has_table;
    for (size_t i = 0; i < entries.size() && !failed; ++i) {
        bool selected = wanted.empty();
        for (size_t w = 0; w < wanted.size(); ++w)
            if (ascii_lower(wanted[w]) == ascii_lower(entries[i].name)) selected = found[w] = true;
        if (!selected) continue;
        Json o = Json::object();
        failed = !extract_entry(x, i, entries[i], first_of[ascii_lower(entries[i].name)], o);
        list.push(o);
    }
    std::fclose(x.file);
    if (!has_table) return fail(x.archive + " has no entry table");
    if (failed) return 1;
    for (size_t w = 0; w < wanted.size(); ++w)
        if (!found[w]) {
            std::fprintf(stderr, "vantor-tool: %s has no entry %s\n", x.archive.c_str(),
                         wanted[w].c_str());
            x.damaged = true;
        }
    Json j = Json::object();
    j["archive"] = x.archive;
    j["to"] = *to;
    j["entries"] = list;
    print_json(j);
    return x.damaged ? 1 : 0;
}

int pack(const std::string& archive, const std::string& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return fail(dir + " is not a folder");
    const std::string prefix = folder_name(dir);
    std::vector<ArchiveFile> files;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        ArchiveFile f;
        f.name = prefix + "/" + it->path().lexically_relative(dir).generic_string();
        if (!file_read_all(it->path().string(), UINT32_MAX, f.data))
            return fail("cannot read " + it->path().string());
        files.push_back(std::move(f));
    }
    if (ec) return fail("cannot list " + dir);
    std::sort(files.begin(), files.end(),
              [](const ArchiveFile& a, const ArchiveFile& b) { return a.name < b.name; });
    // Names the game could never reach are refused: the game looks "data/x" up in "data.res"
    // only, and of names equal without case only the first is ever found.
    const std::string archive_file = fs::path(archive).filename().string();
    if (ascii_lower(archive_file) != ascii_lower(prefix + ".res"))
        return fail("the files of " + dir + " are named " + prefix +
                    "/..., which the game looks "
                    "up in " +
                    prefix + ".res, never in " + archive_file + "; name the archive " + prefix +
                    ".res or pack a folder named " +
                    archive_file.substr(0, archive_file.rfind('.')));
    std::map<std::string, std::string> seen;
    for (const ArchiveFile& file : files) {
        if (const char* why = loose_only(file.name))
            return fail(file.name + ": " + why +
                        " reads it as a loose file only, never from an "
                        "archive; ship it loose and pack the folder without it");
        if (file.name.size() >= k_archive_name_bytes)
            return fail("the name " + file.name + " has " + std::to_string(file.name.size()) +
                        " bytes; an archive name holds at most 127");
        const auto [it, fresh] = seen.emplace(ascii_lower(file.name), file.name);
        if (!fresh)
            return fail("the names " + it->second + " and " + file.name +
                        " differ only in letter case: the game would find only the first; "
                        "keep one of them");
    }
    std::vector<uint8_t> bytes;
    if (!encode_archive(files, bytes)) return fail("the archive would exceed 4 GiB");
    if (!write_bytes(archive, bytes)) return fail("cannot write " + archive);
    std::vector<ArchiveEntry> entries;
    uint32_t offset = static_cast<uint32_t>(4 + files.size() * k_archive_entry_bytes);
    for (const ArchiveFile& f : files) {
        entries.push_back({f.name, offset, static_cast<uint32_t>(f.data.size())});
        offset += static_cast<uint32_t>(f.data.size());
    }
    print_json(entries_json(entries, static_cast<uint32_t>(files.size())));
    return 0;
}

} // namespace

int run_res_command(const std::vector<std::string>& args) {
    if (args.size() == 2 && args[0] == "list") return list(args[1]);
    if (args.size() == 3 && args[0] == "pack") return pack(args[1], args[2]);
    if (!args.empty() && args[0] == "extract") return extract({args.begin() + 1, args.end()});
    return usage("res list ARCHIVE | res extract ARCHIVE [ENTRY...] --to DIR | "
                 "res pack ARCHIVE DIR");
}

int run_cat_command(const std::vector<std::string>& args) {
    if (args.size() != 1 || wants_help(args)) return usage("cat PATH");
    std::vector<uint8_t> bytes;
    if (!read_asset(args[0], SIZE_MAX, bytes)) return fail(args[0] + " not found");
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
