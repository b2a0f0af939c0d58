#pragma once
// The lists of live components that an engine system walks each frame: a component joins once when it goes
// live and leaves when it stops being live.
#include <algorithm>
#include <vector>

namespace vantrel {

template <class T>
void Enlist(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <class T>
void Dismiss(std::vector<T*>& list, T* item) {
    std::erase(list, item);
}

}  // namespace vantrel
