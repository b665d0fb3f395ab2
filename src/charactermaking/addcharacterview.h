// SPDX-License-Identifier: MIT
#pragma once

#include "charactermaking/charactergenerator.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>

class BusySpinner;
class ImageFileChooser;
class PhotoWell;
class QLabel;
class QLineEdit;
class QPushButton;
class Scheduler;

// The add-character window: pick a photo, type a name, press Generate and watch the progress.
// It owns its generator. Closing the window does not stop a run: the generator lives on to
// the run's end and `onDone` is still called if the run ends without an error.
class AddCharacterView : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QImage photo READ photo NOTIFY photoChanged)
    Q_PROPERTY(bool starting READ starting NOTIFY startingChanged)
    Q_PROPERTY(bool canGenerate READ canGenerate NOTIFY canGenerateChanged)

public:
    using DoneCallback = std::function<void(const QString& id)>;
    using CloseCallback = std::function<void()>;

    AddCharacterView(std::unique_ptr<CharacterGenerator> gen, ImageFileChooser& chooser,
                     Scheduler& scheduler, DoneCallback onDone, CloseCallback onClose,
                     QWidget* parent = nullptr);
    ~AddCharacterView() override;

    CharacterGenerator& gen() const { return *m_gen; }
    QString name() const { return m_name; }
    void setName(const QString& name);
    QImage photo() const { return m_photo; }
    bool starting() const { return m_starting; }
    // Not busy, a photo chosen, and a name that is more than spaces and tabs.
    bool canGenerate() const;

    // Asks for an image file and takes it as the photo; a cancelled dialog or a file that
    // does not load leaves the photo as it was. Afterwards the focus, shown, is on the name
    // field when a photo was taken, else on "Choose photo…".
    QCoro::Task<> pickPhoto();
    // Starts a run with the trimmed name, unless there is no photo or a run is under way.
    void start();
    // Escape, like Cancel.
    void reject() override;

    // Reads a photo, turned upright and decoded no larger than the generator sends, so that
    // a photo of tens of megapixels loads. Null when the file holds no readable image.
    static QImage loadPhoto(const QString& path);

Q_SIGNALS:
    void nameChanged();
    void photoChanged();
    void startingChanged();
    void canGenerateChanged();

protected:
    // The title bar's close button closes the window and nothing else.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    QCoro::Task<> run(QString name, QImage photo);
    void setPhoto(const QImage& photo);
    void setStarting(bool starting);
    void refresh();
    void fitHeight();
    void focusAfterDialog(QWidget* widget);

    std::unique_ptr<CharacterGenerator> m_gen;
    ImageFileChooser& m_chooser;
    Scheduler& m_scheduler;
    DoneCallback m_onDone;
    CloseCallback m_onClose;
    QString m_name;
    QImage m_photo;
    bool m_starting = false;
    bool m_canGenerate = false;

    PhotoWell* m_photoWell = nullptr;
    QPushButton* m_choose = nullptr;
    QLineEdit* m_nameField = nullptr;
    QWidget* m_progressRow = nullptr;
    BusySpinner* m_spinner = nullptr;
    QLabel* m_progress = nullptr;
    QLabel* m_steps = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_generate = nullptr;
};
