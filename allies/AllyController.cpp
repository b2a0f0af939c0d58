/*
 * Turns the saved list of positions back into a living herd and keeps that list current. Init
 * parses the text, tames those allies, bounds the counts, has the player make the babies, and only
 * then subscribes to tamings and records a place for each restored member. PlaceHerd applies those
 * places relative to the player, and LateUpdate repeats it once if the player has moved or turned
 * since. From then on each taming rewrites the list from the allies' own flags. The store holds
 * positions, so reordering the list changes whom an existing save names.
 */
#include "allies/AllyController.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "allies/Ally.h"
#include "core/StaticData.h"
#include "platform/base/Log.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/Fields.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "player/PlayerController.h"

namespace vantrel {

VANTREL_COMPONENT(AllyController);

namespace {

// A saved position: digits only, within an int.
bool ParsePosition(std::string_view piece, int& value) {
    // The digit test refuses a minus sign, which from_chars would accept, so a parsed value is
    // never negative and can be compared as a size_t.
    if (piece.empty() || !std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // A run of digits too long for an int, such as 99999999999, passes the test above and fails
    // here.
    return error == std::errc() && end == piece.data() + piece.size();
}

void CollectAllies(const GameObject& object, std::vector<Ally*>& out) {
    for (Ally* a : object.GetComponentsInChildren<Ally>(true)) out.push_back(a);
}

}  // namespace

void AllyController::Visit(Fields& f) {
    f("allies", allies);
}

void AllyController::Messages(MessageTable& m) {
    m("ClearAllyData", +[](AllyController&) { ClearAllyData(); });
    m("MaxAllies", +[](AllyController&) { MaxAllies(); });
}

// Positions 0, 2 and 4 become "0,2,4,", and the last separator is then dropped. No positions give
// an empty text, which Parse reads back as none.
std::string AllyController::Format(const std::vector<int>& positions) {
    std::string text;
    for (int p : positions) {
        text += std::to_string(p);
        text += separator[0];
    }
    if (!text.empty()) text.pop_back();
    return text;
}

// With five entries, "0,7,0,x,2" gives 0 and 2: 7 is past the end, the second 0 repeats and x is
// no number. Whatever is returned is below count, so Init can index the list with it, though the
// entry there may still be null.
std::vector<int> AllyController::Parse(const std::string& text, size_t count) {
    std::vector<int> positions;
    // Without this, an empty text would count as one empty piece and log a warning for each new
    // game.
    if (text.empty()) return positions;
    std::string_view rest = text;
    for (;;) {
        const size_t cut = rest.find(separator[0]);
        const std::string_view piece = rest.substr(0, cut);
        int p = 0;
        if (!ParsePosition(piece, p))
            Log::Warning(Str("Saved allies: \"", TamedAlliesKey, "\" piece \"", piece,
                             "\" is not a position in the ally list; skipped"));
        else if (size_t(p) >= count)
            Log::Warning(Str("Saved allies: \"", TamedAlliesKey, "\" names ally ", p, " but the list has ", count,
                             "; skipped"));
        else if (std::find(positions.begin(), positions.end(), p) != positions.end())
            Log::Warning(Str("Saved allies: \"", TamedAlliesKey, "\" names ally ", p, " again; skipped"));
        else
            positions.push_back(p);
        // The last piece has no separator after it. Going on would add 1 to npos, which wraps to
        // 0, remove nothing and loop forever.
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    return positions;
}

std::vector<int> AllyController::GetTamedAlliesID() const {
    return Parse(PlayerPrefs::GetString(TamedAlliesKey, ""), allies.size());
}

// The list is rebuilt from the flags rather than appended to, so it comes out in list order, and
// pieces skipped at load vanish at the first save.
void AllyController::SaveTamedAlliedID() {
    std::vector<int> positions;
    for (size_t i = 0; i < allies.size(); ++i)
        if (allies[i] && allies[i]->ally) positions.push_back(int(i));
    // Written with the counts: the recruit that caused this saves them at once, in one transaction.
    PlayerPrefs::SetString(TamedAlliesKey, Format(positions));
}

// The ally flags and the counts in StaticData stay as they are; ForgetHerd is the one that also
// resets the counts in memory.
void AllyController::ClearAllyData() {
    PlayerPrefs::SetString(TamedAlliesKey, "");
    PlayerPrefs::SetInt("ChildCount", 0);
    PlayerPrefs::SetInt("AllyCount", 0);
    PlayerPrefs::Save();
}

void AllyController::MaxAllies() {
    PlayerPrefs::SetString(TamedAlliesKey, "0,1,2,3,4");
    PlayerPrefs::SetInt("ChildCount", 3);
    PlayerPrefs::SetInt("AllyCount", 5);
    PlayerPrefs::Save();
}

void AllyController::ForgetHerd() {
    StaticData::ally_info.Init(0, 0);
    PlayerPrefs::SetString(TamedAlliesKey, "");
}

// Must run before Init makes the babies, because that loop uses ChildCount to index the list. With
// five entries, a saved count of 7 becomes 5.
void AllyController::ClampCounts() const {
    // The saved game is outside input; the counts are bounded like the load bounds the levels.
    const int most = int(allies.size());
    int companions = StaticData::ally_info.AllyCount();
    int babies = StaticData::ally_info.ChildCount();
    for (auto [key, count] : {std::pair<const char*, int*>{"AllyCount", &companions}, {"ChildCount", &babies}}) {
        if (*count <= most) continue;
        Log::Warning(Str("Saved progress: \"", key, "\" = ", *count, " is outside 0..", most, "; using ", most));
        *count = most;
    }
    StaticData::ally_info.Init(companions, babies);
}

void AllyController::Init() {
    // A second run would make the babies again and subscribe to every ally twice.
    if (initialised) return;
    initialised = true;
    const size_t missing = size_t(std::count_if(allies.begin(), allies.end(), [](const Ref<Ally>& a) { return !a; }));
    if (missing > 0)
        Log::Warning(Str("AllyController ", gameObject().Path(), ": ", missing,
                         " entries of the ally list name no ally; they stay wild"));

    // Taming comes before the OnTame subscriptions below. Otherwise the first restored companion
    // would save a list holding only itself over the full one.
    for (int p : GetTamedAlliesID())
        if (Ally* a = allies[size_t(p)].get()) a->AddToHerd();

    ClampCounts();
    PlayerController* player = PlayerController::OfScene();
    std::vector<Ref<Ally>> babies;
    // Baby i is made from list entry i, whether or not that entry is tamed. An empty entry yields
    // no baby, and its turn does not pass to a later one.
    for (int i = 0; i < StaticData::ally_info.ChildCount(); ++i) {
        Ally* parent = allies[size_t(i)].get();
        if (!parent || !player) continue;
        if (Ally* made = player->MakeBaby(*parent)) babies.emplace_back(made);
    }

    int placed = 0;
    Ref<AllyController> self = this;
    for (const Ref<Ally>& a : allies) {
        if (!a) continue;
        // Wild allies are subscribed too, since they are the ones still to be tamed. The captured
        // Ref turns the handler into a no-op once the roster is gone.
        subscriptions += a->OnTame.Subscribe([self](Ally&) {
            if (self) self->SaveTamedAlliedID();
        });
        if (!a->ally) continue;
        // Five companions stand at -30, -15, 0, 15 and 30 along the player's right. Fewer fill the
        // row from the left, so a single one stands at -30.
        placements.push_back({a, CompanionSpacing * (float(placed) - CompanionRowCentre), CompanionRowBack});
        ++placed;
    }
    // Babies start straight behind the player and run to its right: 0, 10, 20.
    for (size_t j = 0; j < babies.size(); ++j) placements.push_back({babies[j], BabySpacing * float(j), BabyRowBack});
    PlaceHerd();
}

void AllyController::PlaceHerd() {
    PlayerController* player = PlayerController::OfScene();
    const Transform& from = player ? player->transform() : transform();
    // Remembered so that LateUpdate can tell whether the player has moved or turned since.
    placed_from = from.position();
    placed_facing = from.rotation();
    for (const Placement& p : placements) {
        if (!p.ally) continue;
        p.ally->transform().SetPosition(placed_from - p.back * from.forward() + p.lateral * from.right());
        p.ally->KeepOutOfGround();
    }
}

void AllyController::LateUpdate() {
    if (placed_after_start) return;
    // Set before the checks, so this is the only attempt, even when there is no player yet.
    placed_after_start = true;
    PlayerController* player = PlayerController::OfScene();
    if (!player || placements.empty()) return;
    const Transform& now = player->transform();
    if (now.position() != placed_from || now.rotation() != placed_facing) PlaceHerd();
}

std::vector<Ally*> AllyController::Babies() const {
    std::vector<Ally*> found, babies;
    if (Scene* scene = gameObject().scene())
        for (const auto& root : scene->roots()) CollectAllies(*root, found);
    // Membership is by identity, not by the ally flag, so a wild vantrel missing from the list
    // would also be returned as a baby.
    for (Ally* a : found)
        if (std::none_of(allies.begin(), allies.end(), [a](const Ref<Ally>& r) { return r.get() == a; }))
            babies.push_back(a);
    return babies;
}

std::vector<std::string> AllyController::CompanionNames() const {
    std::vector<std::string> names;
    for (const Ref<Ally>& a : allies)
        if (a && a->ally) names.push_back(a->nickname.empty() ? a->gameObject().name() : a->nickname);
    return names;
}

std::vector<std::string> AllyController::BabyNames() const {
    std::vector<std::string> names;
    for (const Ally* a : Babies()) names.push_back(a->nickname.empty() ? a->gameObject().name() : a->nickname);
    return names;
}

}  // namespace vantrel
