#pragma once

#include "common/user_dialogs.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

namespace korvala::test {

// Records every message instead of showing it, and answers choosers from queued replies.
class RecordingDialogs final : public UserDialogs {
public:
    enum class Kind { Information, Error, Warning };
    struct Message {
        Kind kind;
        QString text;
    };

    void information(const QString& text) override;
    void error(const QString& text) override;
    void warning(const QString& text) override;
    QString chooseFolder(const QString& caption, const QString& startFolder) override;
    QStringList chooseWavFiles() override;
    int chooseItem(const QString& caption, const QString& label, const QStringList& items) override;

    std::vector<Message> messages;
    std::deque<QString> folderAnswers;
    std::deque<QStringList> wavFileAnswers;
    std::deque<int> itemAnswers;        // -1 cancels; none queued cancels
    std::vector<QStringList> itemLists; // the items of every list chooser call
    std::vector<QString> folderStarts;  // the start folder of every chooser call
};

} // namespace korvala::test
