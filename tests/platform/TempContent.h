#pragma once
// A throwaway content folder for one test: files written into it are what the engine reads, and the previous
// content folder is put back when the test ends.
#include <string>
#include <string_view>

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

}  // namespace vantrel
