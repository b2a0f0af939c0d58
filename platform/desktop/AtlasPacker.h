#pragma once
// Places rectangles on texture pages of one size, in shelves (rows) filled left to right, for the UI's
// picture and glyph atlases. Each rectangle keeps a margin of `padding` pixels on every side inside the page,
// so what is drawn around its edge (a copy of the edge, or nothing) stays its own. The same requests in the
// same order give the same places. Pages are numbered from 0 and only exist once something was placed on
// them.
#include <algorithm>
#include <optional>
#include <vector>

namespace vantrel {

class AtlasPacker {
public:
    struct Place {
        int page = 0;
        int x = 0, y = 0;  // the rectangle's first pixel, inside its margin
    };

    AtlasPacker(int page_width, int page_height, int padding, int max_pages = 64)
        : width_(page_width), height_(page_height), padding_(padding), max_pages_(max_pages) {}

    int page_width() const { return width_; }
    int page_height() const { return height_; }
    int padding() const { return padding_; }
    int pages() const { return int(pages_.size()); }

    // Whether a rectangle of this size can ever go on a page.
    bool Fits(int w, int h) const {
        return w > 0 && h > 0 && w + 2 * padding_ <= width_ && h + 2 * padding_ <= height_;
    }

    // Nothing when it can never fit or every page allowed is full.
    std::optional<Place> Add(int w, int h) {
        if (!Fits(w, h)) return std::nullopt;
        const int pw = w + 2 * padding_, ph = h + 2 * padding_;
        // The shelf wasting least height; a much taller one only when no new shelf can be opened.
        Shelf* best = nullptr;
        int best_page = -1;
        bool best_snug = false;
        for (int p = 0; p < int(pages_.size()); ++p)
            for (Shelf& s : pages_[size_t(p)].shelves) {
                if (s.height < ph || s.used + pw > width_) continue;
                bool snug = s.height * 2 <= ph * 3;
                if (!best || (snug && !best_snug) || (snug == best_snug && s.height < best->height)) {
                    best = &s, best_page = p, best_snug = snug;
                }
            }
        if (!best || !best_snug) {
            for (int p = 0; p < int(pages_.size()); ++p)
                if (pages_[size_t(p)].top + ph <= height_) return OnNewShelf(p, pw, ph);
            if (!best && int(pages_.size()) < max_pages_) {
                pages_.emplace_back();
                return OnNewShelf(int(pages_.size()) - 1, pw, ph);
            }
        }
        if (!best) return std::nullopt;
        Place place{best_page, best->used + padding_, best->y + padding_};
        best->used += pw;
        return place;
    }

    // The page holds nothing any more: all of it can be handed out again.
    void ClearPage(int page) {
        if (page >= 0 && page < int(pages_.size())) pages_[size_t(page)] = Page{};
    }
    void Clear() { pages_.clear(); }

private:
    struct Shelf {
        int y = 0, height = 0, used = 0;
    };
    struct Page {
        std::vector<Shelf> shelves;
        int top = 0;
    };

    Place OnNewShelf(int page, int pw, int ph) {
        Page& pg = pages_[size_t(page)];
        pg.shelves.push_back({pg.top, ph, pw});
        Place place{page, padding_, pg.top + padding_};
        pg.top += ph;
        return place;
    }

    int width_, height_, padding_, max_pages_;
    std::vector<Page> pages_;
};

}  // namespace vantrel
