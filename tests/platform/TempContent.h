#pragma once
// A throwaway content folder for one test: files written into it are what the engine reads, and the previous
// content folder is put back when the test ends.
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class TempContent {
public:
    TempContent();
    ~TempContent();
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;

    // Writes a file under the folder (sub-folders made as needed).
    void Write(std::string_view relative, std::string_view text) const;
    const std::string& root() const { return root_; }

private:
    std::string previous_;
    std::string root_;
};

// The names of the files in a folder of the current content root that end with the extension, sorted, found
// by listing the folder itself (the game only reads index files; tests that audit every file list the disk).
std::vector<std::string> ContentFolderFiles(std::string_view folder, std::string_view extension);

}  // namespace vantrel
