/*
 * Lets tests run dialog code without a screen: messages pile up in call order for later checks,
 * and each chooser takes the front of its own queue, acting as cancelled once that queue is empty.
 */
#include "recording_dialogs.h"

namespace korvala::test {

void RecordingDialogs::information(const QString& text) {
    messages.push_back({Kind::Information, text});
}

void RecordingDialogs::error(const QString& text) {
    messages.push_back({Kind::Error, text});
}

void RecordingDialogs::warning(const QString& text) {
    messages.push_back({Kind::Warning, text});
}

QString RecordingDialogs::chooseFolder(const QString&, const QString& startFolder) {
    // Noted before the queue is checked, so a call that ends up cancelled is recorded as well.
    folderStarts.push_back(startFolder);
    if (folderAnswers.empty())
        return {};
    QString answer = folderAnswers.front();
    folderAnswers.pop_front();
    return answer;
}

QStringList RecordingDialogs::chooseWavFiles() {
    if (wavFileAnswers.empty())
        return {};
    QStringList answer = wavFileAnswers.front();
    wavFileAnswers.pop_front();
    return answer;
}

int RecordingDialogs::chooseItem(const QString&, const QString&, const QStringList& items) {
    itemLists.push_back(items);
    if (itemAnswers.empty())
        return -1;
    const int answer = itemAnswers.front();
    itemAnswers.pop_front();
    return answer;
}

} // namespace korvala::test
