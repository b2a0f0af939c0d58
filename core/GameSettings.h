#pragma once
// The player's settings, kept in the preference store beside the saved game: music and effects volume and
// the touch stick's sensitivity, in percent. A store without them (every save from before they existed)
// reads as the defaults.
namespace vantrel {

class GameSettings {
public:
    GameSettings() = delete;

    static constexpr const char* MusicKey = "MusicVolume";
    static constexpr const char* EffectsKey = "EffectsVolume";
    static constexpr const char* SensitivityKey = "ControlSensitivity";
    static constexpr int DefaultVolume = 100;
    static constexpr int DefaultSensitivity = 100;
    static constexpr int MinSensitivity = 50, MaxSensitivity = 200;

    // Reads the store (values out of range are brought into it) and applies them.
    static void Load();
    static int Music() { return music; }
    static int Effects() { return effects; }
    static int Sensitivity() { return sensitivity; }
    // Each applies at once and saves.
    static void SetMusic(int percent);
    static void SetEffects(int percent);
    static void SetSensitivity(int percent);

private:
    static void Apply();
    static void Store(const char* key, int value);
    static inline int music = DefaultVolume;
    static inline int effects = DefaultVolume;
    static inline int sensitivity = DefaultSensitivity;
};

}  // namespace vantrel
