#pragma once
// Tests of files that cannot be written run their checks in a child process as the unprivileged user: root,
// who runs these tests in CI, ignores file permissions.
#include <filesystem>
#include <functional>
#include <initializer_list>

namespace vantrel {

// Gives the paths to "nobody" (when running as root), then runs body in a child process as that user; the
// child exits with body's result. Returns the child's exit code: 9 when the paths could not change hands, 10
// when the child could not drop root, -1 when it did not exit normally.
int RunAsNobody(std::initializer_list<std::filesystem::path> paths, const std::function<int()>& body);

}  // namespace vantrel
