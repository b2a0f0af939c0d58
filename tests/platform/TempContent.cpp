/*
 * Points the content root at a fresh temporary folder for the lifetime of one object, fills that
 * folder with files, and lists folders under whichever root is current. The constructor saves the
 * old root before replacing it, so nested objects must end in reverse order for the right root to
 * come back.
 */
#include "tests/platform/TempContent.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/content/Content.h"

namespace vantrel {

TempContent::TempContent() : previous_(Content::Root()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-content-XXXXXX").string();
    // mkdtemp fills in the X's in place, hence the writable string. On failure root_ stays empty,
    // and the destructor then removes nothing.
    if (char* made = mkdtemp(pattern.data())) root_ = made;
    Content::SetRoot(root_);
}

TempContent::~TempContent() {
    Content::SetRoot(previous_);
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
}

void TempContent::Write(std::string_view relative, std::string_view text) const {
    std::filesystem::path path = std::filesystem::path(root_) / std::string(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> ContentFolderFiles(std::string_view folder, std::string_view extension) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(Content::PathOf(folder), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (it->is_regular_file(ec) && name.ends_with(extension)) out.push_back(std::move(name));
    }
    // Directory listing has no defined order; sorting gives callers the same list on each run.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace vantrel
