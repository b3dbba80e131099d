/*
 * Adds a cover picture row to an existing window and later works out which picture bytes a rip
 * should embed. The two halves share no object: the path box is found again by its object name,
 * and its current text decides, not the stored setting. Edits are written to the settings as they
 * are made.
 */
#include "app/cover_controls.h"

#include "common/user_dialogs.h"
#include "settings/cover_setting.h"
#include "tags/cover_art.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korvala {

void AddCoverControls(QWidget& window, UserDialogs& dialogs) {
    // Both widgets are looked up by object name. Without either, no row is added, CoverPathBox
    // then returns null, and WindowCover treats that as an empty path.
    auto* column = window.findChild<QBoxLayout*>(QStringLiteral("layCddbLeft"));
    auto* cddb = window.findChild<QWidget*>(QStringLiteral("gbCddb"));
    if (column == nullptr || cddb == nullptr)
        return;
    auto* group = new QGroupBox(QCoreApplication::translate("CoverControls", "Cover Art"),
                                cddb->parentWidget());
    group->setObjectName(QStringLiteral("gbCover"));
    auto* grid = new QGridLayout(group);
    auto* label = new QLabel(QCoreApplication::translate("CoverControls", "Cover picture:"), group);
    label->setObjectName(QStringLiteral("lblCoverPath"));
    auto* path = new QLineEdit(group);
    path->setObjectName(QStringLiteral("edtCoverPath"));
    path->setToolTip(QCoreApplication::translate(
        "CoverControls", "A JPEG or PNG file embedded as every file's front cover; "
                         "empty: a cover.jpg beside the disc image, or the fetched one"));
    label->setBuddy(path);
    auto* choose = new QPushButton(QCoreApplication::translate("CoverControls", "Cover..."), group);
    choose->setObjectName(QStringLiteral("btnCover"));
    grid->addWidget(label, 0, 0);
    grid->addWidget(choose, 0, 1, Qt::AlignRight);
    grid->addWidget(path, 1, 0, 1, 2);
    column->insertWidget(column->indexOf(cddb) + 1, group);

    QString error;
    path->setText(StoredCoverPath(&error));
    // The lambda keeps a reference to `dialogs`, which must therefore outlive the path box.
    const auto store = [path, &dialogs] {
        const SettingsResult result = StoreCoverPath(path->text().trimmed());
        if (!result.error.isEmpty())
            dialogs.error(result.error);
    };
    QObject::connect(path, &QLineEdit::editingFinished, path, store);
    QObject::connect(choose, &QPushButton::clicked, path, [path, store] {
        const QString file = QFileDialog::getOpenFileName(
            path->window(), QCoreApplication::translate("CoverControls", "Choose a cover picture"),
            path->text(),
            QCoreApplication::translate("CoverControls", "Pictures (*.jpg *.jpeg *.png)"));
        if (file.isEmpty())
            return;
        // setText does not emit editingFinished, so the chosen file has to be stored explicitly.
        path->setText(file);
        store();
    });
}

QLineEdit* CoverPathBox(const QWidget& window) {
    return window.findChild<QLineEdit*>(QStringLiteral("edtCoverPath"));
}

QByteArray WindowCover(const QWidget& window, const QString& imagePath, const QByteArray& fetched,
                       UserDialogs& dialogs) {
    const QLineEdit* box = CoverPathBox(window);
    QString path = box == nullptr ? QString() : box->text().trimmed();
    // A path typed in the box wins; the image's folder is searched only when the box is blank.
    if (path.isEmpty() && !imagePath.isEmpty())
        path = FindCoverBeside(QFileInfo(imagePath).absolutePath());
    QString reason;
    if (!path.isEmpty()) {
        if (const auto picture = LoadCoverPicture(path, reason))
            return picture->bytes;
        // A path that was typed or found but fails to load ends the search here: the rip gets no
        // cover, even if `fetched` holds a usable one.
        dialogs.warning(
            QCoreApplication::translate("CoverControls", "The cover picture %1 is left out: %2")
                .arg(path, reason));
        return {};
    }
    // Having no fetched picture is normal and returns empty without a warning; only one that fails
    // the check goes on to the message below.
    if (fetched.isEmpty() || CheckCoverPicture(fetched, reason))
        return fetched;
    dialogs.warning(
        QCoreApplication::translate("CoverControls", "The fetched cover picture is left out: %1")
            .arg(reason));
    return {};
}

} // namespace korvala
