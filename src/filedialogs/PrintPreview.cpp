/*
 * Shows a modal print preview whose zoom box speaks the locale's number format. The toolkit writes
 * and reads the zoom as "38.5%", so a helper on each editable combo box rewrites the text after
 * every change and puts the plain form back just before the box reads it. The pages are drawn by
 * the caller's function each time the preview asks for them.
 */
#include "filedialogs/PrintPreview.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>

namespace {

// The zoom box's text, written with the locale's decimal separator; turned
// back into the toolkit's own form just before the box reads it.
class LocalZoomText : public QObject {
public:
    explicit LocalZoomText(QLineEdit* edit) : QObject(edit), edit_(edit) {
        // setText in localise fires this signal again. The second call ends the chain: its text
        // either no longer matches the pattern ("38,5 %") or already equals what would be shown.
        connect(edit, &QLineEdit::textChanged, this, [this] { localise(); });
        edit->installEventFilter(this);
        localise();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const auto* key =
            event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
        if (event->type() == QEvent::FocusOut ||
            (key && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)))
            unlocalise();
        // The event is only watched, never consumed: the box must still get it to read the text
        // just put back.
        return false;
    }

private:
    void localise() {
        static const QRegularExpression plain(
            QStringLiteral("^\\s*(\\d+)(?:\\.(\\d+))?\\s*%\\s*$"));
        const QRegularExpressionMatch m = plain.match(edit_->text());
        if (!m.hasMatch())
            return;
        const QLocale locale;
        // The added zero keeps the number well formed without a fraction: "38%" gives "38.0",
        // "38.5%" gives "38.50". The decimals shown are those captured, here 0 and 1.
        const double value = (m.captured(1) + u'.' + m.captured(2) + u'0').toDouble();
        const QString shown =
            locale.toString(value, 'f', int(m.captured(2).size())) +
            (locale.language() == QLocale::Russian ? QStringLiteral(" %") : QStringLiteral("%"));
        if (shown != edit_->text()) {
            const int cursor = edit_->cursorPosition();
            edit_->setText(shown);
            edit_->setCursorPosition(std::min(cursor, int(shown.size())));
        }
    }
    void unlocalise() {
        QString text = edit_->text();
        text.remove(u'%');
        bool ok = false;
        const double value = QLocale().toDouble(text.trimmed(), &ok);
        // Text that is no number in the locale is left for the box to deal with.
        if (!ok)
            return;
        // Without the blocker textChanged would localise the text again before the box has read
        // it.
        const QSignalBlocker quiet(edit_);
        edit_->setText(QString::number(value, 'f', 1) + u'%');
        // Shown the locale's way again once the box has read it.
        QMetaObject::invokeMethod(
            this, [this] { localise(); }, Qt::QueuedConnection);
    }

    QLineEdit* edit_;
};

} // namespace

void showPrintPreview(QWidget* parent, const std::function<void(QPagedPaintDevice&)>& prepare,
                      const std::function<void(QPagedPaintDevice&)>& paint, const QString& docName,
                      const QString& title, const QString& objectName) {
    QPrinter printer(QPrinter::HighResolution);
    // The printer is set up before the dialog is built on it, and being declared first it also
    // outlives the dialog.
    prepare(printer);
    printer.setDocName(docName);
    QPrintPreviewDialog preview(&printer, parent);
    if (!objectName.isEmpty())
        preview.setObjectName(objectName);
    preview.setWindowTitle(title);
    for (QComboBox* box : preview.findChildren<QComboBox*>())
        if (box->isEditable())
            new LocalZoomText(box->lineEdit());
    // Holding paint by reference is enough, since exec returns only when the preview is closed.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&paint](QPrinter* p) { paint(*p); });
    preview.exec();
}
