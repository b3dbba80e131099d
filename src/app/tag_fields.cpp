// The main window's side of tagging: the common fields are read from the page at the moment a
// file is tagged, never cached, so an edit made during a job reaches the next file.
#include "app/main_window.h"
#include "tags/id3_genres.h"
#include "ui_main_window.h"

namespace korvala {

TTagFields TfrmMain::CommonTagFields() const {
    TTagFields fields;
    fields.Artist = ui_->edtArtist->text();
    fields.Album = ui_->edtAlbum->text();
    fields.Year = ui_->edtYear->text();
    fields.Genre = GenreNumberAt(ui_->cbGenre->currentIndex());
    fields.Comment = ui_->edtComment->text();
    fields.Composer = ui_->edtComposer->text();
    fields.OrigArtist = ui_->edtOrigArtist->text();
    fields.Copyright = ui_->edtCopyright->text();
    fields.URL = ui_->edtURL->text();
    fields.EncodedBy = ui_->edtEncodeBy->text();
    return fields;
}

void TfrmMain::WriteID3v1Tag(const QString& fileName, int trackIndex) {
    korvala::WriteID3v1Tag(fileName, CommonTagFields(), trackIndex);
}

void TfrmMain::WriteID3v2Tag(const QString& fileName, int trackIndex) {
    korvala::WriteID3v2Tag(fileName, CommonTagFields(), trackIndex);
}

} // namespace korvala
