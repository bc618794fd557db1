#pragma once
// Answers the print preview the way a user prints to a file: when the
// preview comes up, its printer is pointed at a PDF file and it prints.

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>

class PreviewPrinter : public QObject {
public:
    explicit PreviewPrinter(const QString& pdfPath) : path_(pdfPath) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start();
    }
    // Whether a preview came up and was printed.
    bool printed() const { return printed_; }

private:
    void poll() {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dialog || printed_)
            return;
        printed_ = true;
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(path_);
        dialog->findChild<QPrintPreviewWidget*>()->print();
        dialog->accept();
    }

    QString path_;
    QTimer timer_;
    bool printed_ = false;
};
