// The error box: the error icon, the box text and the buttons OK and Cancel,
// sized to the screen it comes up on.
#pragma once

#include "messageview.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QString>

// The closing lines below the message: a label, which screen readers get as
// a text of its own to review line by line (boxaccessible.cpp).
class TClosingLines : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
};

// The message, an empty line and the closing lines, which stay in sight below
// the message when it scrolls.
class TBoxText : public QWidget
{
    Q_OBJECT
public:
    TBoxText(const QString &message, const QString &closing, QWidget *parent = nullptr);
    QString Text() const;
    TMessageView *MessageView() const { return message_; }
    void Fit(int maxWidth, int maxHeight);

private:
    TMessageView *message_;
    TClosingLines *closing_;
};

class TErrorBox : public QDialog
{
    Q_OBJECT
public:
    TErrorBox(const QString &title, const QString &message, const QString &closing, QWidget *parent);

    // The box text as shown.
    QString Text() const { return text_->Text(); }
    TMessageView *MessageView() const { return text_->MessageView(); }
    QPushButton *Button(QDialogButtonBox::StandardButton which) const { return buttons_->button(which); }
    const QLabel *Icon() const { return icon_; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Fit();

    QLabel *icon_;
    TBoxText *text_;
    QDialogButtonBox *buttons_;
};
