#pragma once
// WorkContext: what the work below the windows is handed by the one object that owns it (the
// workspace): the user settings, the settings store the parameter sets and batches live in, the
// notifier, and the random source of the operations that draw random values. An object made with
// a context keeps it for its life and fetches none of these from a global; the owner keeps the
// four alive while the object lives.
namespace qv {

class Notifier;
class RandomSource;
class SettingsStore;
class TUserSettings;

struct WorkContext {
    TUserSettings& Settings;
    SettingsStore& Store;
    Notifier& Notify;
    RandomSource& Random;
};

}  // namespace qv
