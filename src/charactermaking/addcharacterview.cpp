// SPDX-License-Identifier: MIT
#include "charactermaking/addcharacterview.h"

#include "charactermaking/photowell.h"
#include "platform/imagefilechooser.h"
#include "ui/busyspinner.h"

#include <QCoro/QCoroFuture>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

constexpr int windowWidth = 390;

// Only spaces and tabs count as blank around a name.
QString trimmedName(const QString& name) {
    qsizetype start = 0;
    qsizetype end = name.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(name.at(start)))
        ++start;
    while (end > start && blank(name.at(end - 1)))
        --end;
    return name.mid(start, end - start);
}

QFont scaledFont(const QFont& base, double factor, bool bold = false) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

QLabel* secondaryLabel(const QString& text, double size) {
    auto* label = new QLabel(text);
    label->setFont(scaledFont(label->font(), size));
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setWordWrap(true);
    return label;
}

// Text sizes relative to the desktop's body text.
constexpr double titleSize = 1.6;
constexpr double calloutSize = 0.95;
constexpr double captionSize = 0.85;
constexpr double smallCaptionSize = 0.8;

} // namespace

AddCharacterView::AddCharacterView(std::unique_ptr<CharacterGenerator> gen,
                                   ImageFileChooser& chooser, Scheduler& scheduler,
                                   DoneCallback onDone, CloseCallback onClose, QWidget* parent)
    : QDialog(parent)
    , m_gen(std::move(gen))
    , m_chooser(chooser)
    , m_scheduler(scheduler)
    , m_onDone(std::move(onDone))
    , m_onClose(std::move(onClose)) {
    setWindowTitle(QStringLiteral("Add Character"));
    buildLayout();
    connect(m_gen.get(), &CharacterGenerator::busyChanged, this, &AddCharacterView::refresh);
    connect(m_gen.get(), &CharacterGenerator::progressChanged, this, &AddCharacterView::refresh);
    connect(m_gen.get(), &CharacterGenerator::errorChanged, this, &AddCharacterView::refresh);
    connect(m_gen.get(), &CharacterGenerator::stepsDoneChanged, this, &AddCharacterView::refresh);
    refresh();
}

AddCharacterView::~AddCharacterView() {
    // A run cannot be stopped: its generator stays until the run ends, then goes.
    if (m_gen->busy()) {
        CharacterGenerator* gen = m_gen.release();
        connect(gen, &CharacterGenerator::busyChanged, gen, [gen] {
            if (!gen->busy())
                gen->deleteLater();
        });
    }
}

void AddCharacterView::buildLayout() {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(14);
    column->setContentsMargins(20, 20, 20, 20);

    auto* title = new QLabel(QStringLiteral("Add a character 🐱"));
    title->setFont(scaledFont(title->font(), titleSize, true));
    column->addWidget(title);
    column->addWidget(secondaryLabel(
        QStringLiteral("Turn any photo into a cute pixel companion. Just pick a photo — we'll "
                       "draw all the poses for you, and the finished sprites stay on this "
                       "computer."),
        calloutSize));

    auto* photoRow = new QHBoxLayout;
    photoRow->setSpacing(12);
    m_photoWell = new PhotoWell;
    m_photoWell->setAccessibleName(QStringLiteral("Chosen photo"));
    m_photoWell->setAccessibleDescription(QStringLiteral("No photo chosen yet"));
    photoRow->addWidget(m_photoWell, 0, Qt::AlignVCenter);
    auto* chooseColumn = new QVBoxLayout;
    chooseColumn->setSpacing(6);
    m_choose = new QPushButton(QStringLiteral("Choose photo…"));
    m_choose->setObjectName(QStringLiteral("choosePhoto"));
    connect(m_choose, &QPushButton::clicked, this, [this] { pickPhoto(); });
    chooseColumn->addWidget(m_choose, 0, Qt::AlignLeft);
    chooseColumn->addWidget(
        secondaryLabel(QStringLiteral("A clear, front-facing photo works best."), captionSize));
    photoRow->addLayout(chooseColumn, 1);
    photoRow->setAlignment(chooseColumn, Qt::AlignVCenter);
    column->addLayout(photoRow);

    m_nameField = new QLineEdit;
    m_nameField->setObjectName(QStringLiteral("name"));
    m_nameField->setPlaceholderText(QStringLiteral("Name (e.g. Bo, Mom, Me)"));
    m_nameField->setAccessibleName(QStringLiteral("Character name"));
    connect(m_nameField, &QLineEdit::textChanged, this, &AddCharacterView::setName);
    column->addWidget(m_nameField);

    m_progressRow = new QWidget;
    auto* progressLayout = new QHBoxLayout(m_progressRow);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->setSpacing(8);
    m_spinner = new BusySpinner(m_scheduler);
    progressLayout->addWidget(m_spinner, 0, Qt::AlignVCenter);
    m_progress = secondaryLabel(QString(), calloutSize);
    m_progress->setObjectName(QStringLiteral("progress"));
    progressLayout->addWidget(m_progress, 1, Qt::AlignVCenter);
    m_steps = secondaryLabel(QString(), captionSize);
    m_steps->setObjectName(QStringLiteral("steps"));
    m_steps->setWordWrap(false);
    progressLayout->addWidget(m_steps, 0, Qt::AlignVCenter);
    column->addWidget(m_progressRow);

    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setFont(scaledFont(m_error->font(), captionSize));
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, QColor(220, 38, 38));
    m_error->setPalette(red);
    column->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(cancel, &QPushButton::clicked, this, &AddCharacterView::reject);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    m_generate = new QPushButton;
    m_generate->setObjectName(QStringLiteral("generate"));
    m_generate->setDefault(true);
    connect(m_generate, &QPushButton::clicked, this, &AddCharacterView::start);
    buttons->addWidget(m_generate);
    column->addLayout(buttons);

    column->addWidget(secondaryLabel(
        QStringLiteral("Generating all the poses takes a few minutes."), smallCaptionSize));
}

void AddCharacterView::setName(const QString& name) {
    if (m_name == name)
        return;
    m_name = name;
    if (m_nameField->text() != name)
        m_nameField->setText(name);
    Q_EMIT nameChanged();
    refresh();
}

void AddCharacterView::setPhoto(const QImage& photo) {
    m_photo = photo;
    m_photoWell->setPhoto(photo);
    m_photoWell->setAccessibleDescription(photo.isNull() ? QStringLiteral("No photo chosen yet")
                                                         : QStringLiteral("A photo is chosen"));
    Q_EMIT photoChanged();
    refresh();
}

void AddCharacterView::setStarting(bool starting) {
    if (m_starting == starting)
        return;
    m_starting = starting;
    Q_EMIT startingChanged();
}

bool AddCharacterView::canGenerate() const {
    return !m_gen->busy() && !m_photo.isNull() && !trimmedName(m_name).isEmpty();
}

void AddCharacterView::refresh() {
    const bool can = canGenerate();
    if (can != m_canGenerate) {
        m_canGenerate = can;
        Q_EMIT canGenerateChanged();
    }
    const bool busy = m_gen->busy();
    m_generate->setEnabled(can);
    m_generate->setText(busy ? QStringLiteral("Generating…") : QStringLiteral("Generate"));
    m_progress->setText(m_gen->progress());
    m_steps->setText(
        QStringLiteral("%1 of %2 done").arg(m_gen->stepsDone()).arg(CharacterGenerator::maxSteps));
    const bool rowsChange =
        m_progressRow->isHidden() == busy || m_error->isHidden() != m_gen->error().isEmpty();
    m_progressRow->setVisible(busy);
    m_error->setText(m_gen->error());
    m_error->setVisible(!m_gen->error().isEmpty());
    if (rowsChange)
        fitHeight();
}

void AddCharacterView::fitHeight() {
    // Fixed both ways, so the window cannot be resized; it grows and shrinks with its rows.
    const int height = heightForWidth(windowWidth);
    setFixedSize(windowWidth, height > 0 ? height : sizeHint().height());
}

QCoro::Task<> AddCharacterView::pickPhoto() {
    const QPointer<AddCharacterView> self(this);
    const QString path = co_await m_chooser.chooseImageFile(this);
    if (!self)
        co_return;
    if (path.isEmpty()) {
        focusAfterDialog(m_choose);
        co_return;
    }
    const QImage image = co_await QtConcurrent::run(&AddCharacterView::loadPhoto, path);
    if (!self)
        co_return;
    if (!image.isNull())
        setPhoto(image);
    // With a photo the name is what is left to do.
    focusAfterDialog(image.isNull() ? static_cast<QWidget*>(m_choose) : m_nameField);
}

void AddCharacterView::focusAfterDialog(QWidget* widget) {
    // The window is active again and the focus shows where the keyboard is, however the
    // dialog was opened: the next Tab starts from a control the user can see.
    activateWindow();
    setAttribute(Qt::WA_KeyboardFocusChange);
    widget->setFocus(Qt::OtherFocusReason);
    widget->update();
}

void AddCharacterView::start() {
    if (m_photo.isNull() || m_gen->busy() || m_starting)
        return;
    setStarting(true);
    run(trimmedName(m_name), m_photo);
}

QCoro::Task<> AddCharacterView::run(QString name, QImage photo) {
    // The window may be gone by the time the run ends; the generator and the callback are
    // not (see the destructor).
    const QPointer<AddCharacterView> self(this);
    CharacterGenerator* gen = m_gen.get();
    const DoneCallback onDone = m_onDone;
    const auto id = co_await gen->generate(name, photo);
    if (id && gen->error().isEmpty() && onDone)
        onDone(*id);
    if (self)
        self->setStarting(false);
}

void AddCharacterView::reject() {
    if (m_onClose)
        m_onClose();
}

void AddCharacterView::closeEvent(QCloseEvent* event) {
    // Not QDialog's: it would call reject(), that is onClose, which closes the window again.
    QWidget::closeEvent(event);
}

QImage AddCharacterView::loadPhoto(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    const int side = CharacterGenerator::maxPhotoSide;
    // Decoded small from the start: a 40-megapixel photo decoded whole is over Qt's
    // allocation limit and would not load at all.
    if (size.isValid() && (size.width() > side || size.height() > side))
        reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
    return reader.read();
}
