/*
 * Turns the result of one track's rip into a kind and a text, and a kind into an icon.
 * DescribeRowOutcome returns at once for skipped, stopped and failed tracks. A written track goes
 * on to collect notes on its frames and AccurateRip, and its kind is worked out separately from
 * the same result. RowOutcomeIcon then takes the matching picture from the application's current
 * style.
 */
#include "app/track_outcome.h"

#include <QApplication>
#include <QStringList>
#include <QStyle>

namespace korvala {

namespace {

// A count of 1 gives "1 unreadable frame", a count of 3 "3 unreadable frames".
QString Frames(int count, const char* what) {
    return QStringLiteral("%1 %2 %3")
        .arg(count)
        .arg(QLatin1String(what), count == 1 ? QStringLiteral("frame") : QStringLiteral("frames"));
}

} // namespace

RowOutcomeText DescribeRowOutcome(const TrackResult& result) {
    switch (result.outcome) {
    case TrackOutcome::Skipped:
        return {RowOutcome::Skipped, QStringLiteral("Skipped")};
    // Stopped shares the kind, and so the icon, of Skipped; only the text tells them apart.
    case TrackOutcome::Stopped:
        return {RowOutcome::Skipped, QStringLiteral("Stopped")};
    case TrackOutcome::Failed:
        return {RowOutcome::Failed, result.reason.isEmpty()
                                        ? QStringLiteral("Failed")
                                        : QStringLiteral("Failed: ") + result.reason};
    case TrackOutcome::Written:
        break;
    }
    // Only written tracks get here. With 2 unreadable frames, 1 unconfirmed and no AccurateRip
    // text the result reads "2 unreadable frames (written short); 1 unconfirmed frame (the drive's
    // best guess)".
    QStringList parts;
    if (result.unreadableFrames > 0)
        parts << Frames(result.unreadableFrames, "unreadable") + QStringLiteral(" (written short)");
    if (result.unconfirmedFrames > 0)
        parts << Frames(result.unconfirmedFrames, "unconfirmed") +
                     QStringLiteral(" (the drive's best guess)");
    if (!result.accurateRip.isEmpty())
        parts << result.accurateRip;
    const bool readProblem = result.unreadableFrames > 0 || result.unconfirmedFrames > 0;
    RowOutcome kind = RowOutcome::Written;
    // Read problems are tested before the match, so a track with unconfirmed frames stays Doubtful
    // even if its checksums match.
    if (readProblem || result.accurateRipVerdict == accuraterip::Verdict::Mismatch)
        kind = RowOutcome::Doubtful;
    else if (result.accurateRipVerdict == accuraterip::Verdict::Match)
        kind = RowOutcome::Confirmed;
    return {kind, parts.isEmpty() ? QStringLiteral("Ripped") : parts.join(QStringLiteral("; "))};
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
    case RowOutcome::Skipped:
        break;
    }
    return style->standardIcon(QStyle::SP_MediaSkipForward);
}

} // namespace korvala
