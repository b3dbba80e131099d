/*
 * Keeps one integer per drive model in a subkey of the settings key, with the trimmed model text
 * as the value's name. Reading and storing share the Nameable test and the same symmetric limit.
 */
#include "settings/read_offsets.h"

#include "common/user_text_qt.h"
#include "registry/registry_key.h"

#include <QCoreApplication>
#include <string>

namespace korvala {

namespace {

registry::RegistryKey OffsetsKey() {
    return registry::RegistryKey(SettingsFilePath(),
                                 std::string(registry::kSettingsKey) + "\\ReadOffsets");
}

// Tests the untrimmed text, so "X1\n" is refused although trimming would drop the line break.
bool Nameable(const QString& model) {
    return !model.trimmed().isEmpty() && !model.contains(QLatin1Char('\n')) &&
           !model.contains(QLatin1Char('\r')) && !model.contains(QChar(0));
}

} // namespace

std::optional<int> StoredReadOffset(const QString& model, QString* error) {
    // Such a model can have no stored entry, so it reads as 0 without an error; StoreReadOffset
    // reports one instead.
    if (!Nameable(model))
        return 0;
    registry::RegistryKey key = OffsetsKey();
    std::optional<int32_t> value;
    if (!key.ReadInteger(model.trimmed().toStdString(), value)) {
        if (error != nullptr)
            *error = Translated(key.LastProblem());
        return std::nullopt;
    }
    // The limit is 5 * 588 = 2940 either way: 2940 is returned, while 2941 is an error and is not
    // clamped.
    if (value && (*value < -kMaxStoredReadOffset || *value > kMaxStoredReadOffset)) {
        if (error != nullptr)
            *error = QCoreApplication::translate(
                         "Settings", "Invalid settings file %1: the read offset of \"%2\" is %3, "
                                     "but must be from %4 to %5")
                         .arg(QString::fromStdString(key.path()), model.trimmed())
                         .arg(*value)
                         .arg(-kMaxStoredReadOffset)
                         .arg(kMaxStoredReadOffset);
        return std::nullopt;
    }
    return value.value_or(0);
}

SettingsResult StoreReadOffset(const QString& model, int samples) {
    SettingsResult result;
    if (!Nameable(model)) {
        result.error = QCoreApplication::translate(
            "Settings", "The drive has no model name to keep a read offset by.");
        return result;
    }
    if (samples < -kMaxStoredReadOffset || samples > kMaxStoredReadOffset) {
        result.error =
            QCoreApplication::translate("Settings", "A read offset must be from %1 to %2 samples.")
                .arg(-kMaxStoredReadOffset)
                .arg(kMaxStoredReadOffset);
        return result;
    }
    registry::RegistryKey key = OffsetsKey();
    // Trimmed as in StoredReadOffset, so " X1 " and "X1" share one entry.
    if (!key.OpenKey() || !key.WriteInteger(model.trimmed().toStdString(), samples))
        result.error = Translated(key.LastProblem());
    return result;
}

} // namespace korvala
