/*
 * Turns the result of one track into what its row shows: a kind, a text and, from the kind, an
 * icon. Tracks that were not written get their text at once; for a written one the read problems
 * and the AccurateRip text are gathered and the kind is weighed from both.
 */
#include "app/track_outcome.h"

#include <QApplication>
#include <QStringList>
#include <QStyle>

namespace korvala {

namespace {

// Singular and plural are separate whole phrases, so that a translation can word each freely. Only
// 1 takes the singular.
QString Frames(int count, bool unreadable) {
    if (unreadable)
        return count == 1
                   ? QCoreApplication::translate("TrackOutcome", "%1 unreadable frame").arg(count)
                   : QCoreApplication::translate("TrackOutcome", "%1 unreadable frames").arg(count);
    return count == 1
               ? QCoreApplication::translate("TrackOutcome", "%1 unconfirmed frame").arg(count)
               : QCoreApplication::translate("TrackOutcome", "%1 unconfirmed frames").arg(count);
}

} // namespace

RowOutcomeText DescribeRowOutcome(const TrackResult& result) {
    switch (result.outcome) {
    case TrackOutcome::Skipped:
        return {RowOutcome::Skipped, QCoreApplication::translate("TrackOutcome", "Skipped")};
    case TrackOutcome::Stopped:
        // Stopped shares the kind of Skipped, and so its icon; only the text tells them apart.
        return {RowOutcome::Skipped, QCoreApplication::translate("TrackOutcome", "Stopped")};
    case TrackOutcome::Failed:
        return {RowOutcome::Failed,
                result.reason.isEmpty()
                    ? QCoreApplication::translate("TrackOutcome", "Failed")
                    : QCoreApplication::translate("TrackOutcome", "Failed: %1").arg(result.reason)};
    case TrackOutcome::Written:
        break;
    }
    // Two unreadable frames and one unconfirmed give "2 unreadable frames (written short); 1
    // unconfirmed frame (the drive's best guess)".
    QStringList parts;
    if (result.unreadableFrames > 0)
        parts << Frames(result.unreadableFrames, true) +
                     QCoreApplication::translate("TrackOutcome", " (written short)");
    if (result.unconfirmedFrames > 0)
        parts << Frames(result.unconfirmedFrames, false) +
                     QCoreApplication::translate("TrackOutcome", " (the drive's best guess)");
    if (!result.accurateRip.isEmpty())
        parts << result.accurateRip;
    const bool readProblem = result.unreadableFrames > 0 || result.unconfirmedFrames > 0;
    RowOutcome kind = RowOutcome::Written;
    // The read problem is tested first, so a track with unconfirmed frames stays Doubtful even
    // when its verdict is Match. With neither a problem nor a verdict of Match or Mismatch it is
    // plainly Written.
    if (readProblem || result.accurateRipVerdict == accuraterip::Verdict::Mismatch)
        kind = RowOutcome::Doubtful;
    else if (result.accurateRipVerdict == accuraterip::Verdict::Match)
        kind = RowOutcome::Confirmed;
    return {kind, parts.isEmpty() ? QCoreApplication::translate("TrackOutcome", "Ripped")
                                  : parts.join(QStringLiteral("; "))};
}

QIcon RowOutcomeIcon(RowOutcome kind) {
    QStyle* style = QApplication::style();
    switch (kind) {
    case RowOutcome::Confirmed:
        return style->standardIcon(QStyle::SP_DialogYesButton);
    case RowOutcome::Written:
        return style->standardIcon(QStyle::SP_DialogApplyButton);
    case RowOutcome::Doubtful:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case RowOutcome::Failed:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    // Skipped leaves the switch for the return below, which also gives the function a result for a
    // value outside the enum.
    case RowOutcome::Skipped:
        break;
    }
    return style->standardIcon(QStyle::SP_MediaSkipForward);
}

} // namespace korvala
