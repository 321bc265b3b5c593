#pragma once
// CorvaneGlobals: app-wide constants (version, store identities, the ad-server address kept as
// Base64) and small utilities: seeding a settings key only when absent, Base64 text conversion, the
// local data folder and two screen-shape tests. All static; never instantiated.
#include <string>

namespace game {

class CorvaneGlobals {
public:
    CorvaneGlobals() = delete;

    // Compiled-in constants, the same for every engine and program in the process.
    static const std::string version;   ///< "1.0"
    static const std::string APPLE_ID;  ///< the app's numeric id in the iOS app store
    /// The app's package id, reverse-domain form. The game never writes it; it is left writable
    /// (and so process-wide) for the store-link test of an empty id.
    static std::string BundleId;
    static const std::string taptapId;  ///< ""
    /// The app's web store page: the constant prefix up to "id=", then BundleId (as it was at start).
    static const std::string APP_URL;

    /// "Tovren".
    [[nodiscard]] static std::string GameTitle();
    /// The ad-server base address, decoded from its Base64 form on the first read and cached.
    /// Throws std::invalid_argument (and caches nothing) if the stored text is not Base64.
    [[nodiscard]] static const std::string& AD_SERVER();

    /// Stores `val` under `name` only if the store has no such key: type 2 as text, 1 parsed as a
    /// float, 0 parsed as a decimal int, anything else the int 0. Throws std::invalid_argument (and
    /// stores nothing) when type 0 or 1 and `val` does not parse.
    static void InitLine(const std::string& name, const std::string& val, int type);

    /// Standard Base64 (with "=" padding) to text (UTF-8). Throws std::invalid_argument for text
    /// that is not Base64.
    [[nodiscard]] static std::string Base64ToString(const std::string& base64Str);
    /// The UTF-8 bytes of `str` as standard Base64, without line breaks.
    [[nodiscard]] static std::string StringToBase64(const std::string& str);

    /// The local data folder, ending in "/", created (with parents) when missing: the persistent
    /// (user) data folder + "/velder.data/", so it stays inside --data-dir. Throws
    /// std::filesystem::filesystem_error when it cannot be created. Touches the disk: not per frame.
    [[nodiscard]] static std::string GetLocalDataPath();

    /// Screen height / width >= 0.748634 (tablet-like shape).
    [[nodiscard]] static bool isIPad();
    /// Screen height / width < 0.46282265 (tall-phone shape).
    [[nodiscard]] static bool isiPhone8();

private:
    static const std::string CONSTANTS;  // the ad-server address as Base64
};

}  // namespace game
