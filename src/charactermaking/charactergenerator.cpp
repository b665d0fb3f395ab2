// SPDX-License-Identifier: MIT
#include "charactermaking/charactergenerator.h"

#include "backend/backendclient.h"
#include "charactermaking/pixelate.h"
#include "characters/characters.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Ids chosen by runs under way in this process: a second run started before the first one
// has written its folder must not pick the same id and draw into the same folder.
QSet<QString>& claimedIds() {
    static QSet<QString> ids;
    return ids;
}

// The user-perceived characters of `text`, at most `limit` of them.
QStringList graphemes(const QString& text, qsizetype limit = -1) {
    QStringList parts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while ((limit < 0 || parts.size() < limit) && finder.toNextBoundary() > 0) {
        parts << text.mid(start, finder.position() - start);
        start = finder.position();
    }
    return parts;
}

// Letters and numbers by their Unicode category; a grapheme counts by its first code point,
// so an accented letter written with a combining mark stays a letter.
bool isLetterOrNumber(const QString& grapheme) {
    const char32_t first = grapheme.toUcs4().value(0);
    return QChar::isLetterOrNumber(first);
}

// What one backend answer brought: the picture's bytes or the text for the user.
struct Answer {
    std::optional<QByteArray> image;
    QString error;
};

Answer readAnswer(const BackendReply& reply) {
    if (reply.isTransportFailure())
        return {std::nullopt, QStringLiteral("Network error: ") + reply.transportError};
    if (!BackendEndpoint::generateImage().accepts(reply.status)) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString body = utf8.decode(reply.body);
        // The boundary finder reads all it is given: a long page is cut well past 160 first.
        const QString shown =
            utf8.hasError() ? QString() : graphemes(body.left(4096), 160).join(QString());
        return {std::nullopt, QStringLiteral("Server error: ") + shown};
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return {std::nullopt, QStringLiteral("Network error: ") + parseError.errorString()};
    const QJsonValue encoded = document.object().value(QStringLiteral("b64_json"));
    if (encoded.isString()) {
        const auto decoded = QByteArray::fromBase64Encoding(
            encoded.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            return {*decoded, {}};
    }
    return {std::nullopt, QStringLiteral("Unexpected response.")};
}

enum class Stored { unprocessable, unsaved, saved };

// A picture from the backend, pixelated (64 x 64 cells, six levels, 512 pixels square) and
// written as "<folder>/<name>.png", whole or not at all, so that a character is never listed
// with a cut-off image. Off the GUI thread: the write waits for the disk.
Stored store(const QByteArray& picture, const QString& folder, const QString& name) {
    const QImage image = QImage::fromData(picture);
    const auto art = image.isNull() ? std::nullopt : Pixelate::process(image, 64, 6, 512);
    if (!art)
        return Stored::unprocessable;
    QSaveFile file(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(*art) == art->size() && file.commit();
    return written ? Stored::saved : Stored::unsaved;
}

// The user's texts, made outside the coroutine: GCC 12 miscompiles string literals in one.
namespace Texts {
QString unreadablePhoto() {
    return QStringLiteral("Couldn't read that image.");
}
QString generationFailed() {
    return QStringLiteral("Generation failed. Check your connection and try again.");
}
QString unprocessable() {
    return QStringLiteral("Couldn't process the image.");
}
QString unsaved() {
    return QStringLiteral("Couldn't save the new character — check disk space and try again.");
}
QString unresolved() {
    return QStringLiteral("Couldn't save the new character.");
}
QString missingPoses(qsizetype n) {
    return QStringLiteral("Saved, but some poses couldn't be drawn (%1 missing) — you may have "
                          "hit today's limit. Try Regenerate later.")
        .arg(n);
}
QString drawing(const QString& name) {
    return QStringLiteral("drawing ") + name + QStringLiteral("…");
}
QString pose(const QString& pose, qsizetype k, qsizetype total) {
    return QStringLiteral("%1… (%2/%3)").arg(pose).arg(k).arg(total);
}
QString blink(const QString& pose) {
    return pose + QStringLiteral(" blink…");
}
QString done() {
    return QStringLiteral("done!");
}
QString neutralFile() {
    return QStringLiteral("neutral");
}
QString blinkFile(const QString& pose) {
    return pose + QStringLiteral("-blink");
}
} // namespace Texts

} // namespace

const QString CharacterGenerator::basePrompt = QStringLiteral(
    "Turn this person into an ADORABLE chibi pixel-art mascot in a cute retro Tamagotchi style. "
    "The mascot MUST FACE THE VIEWER HEAD-ON — a front-facing, forward-looking, upright, "
    "centered pose looking straight at the camera — NO MATTER how the source photo is angled, "
    "turned, or cropped. Huge round head about 60% of the body, big sparkly low-set eyes with "
    "white catchlights, tiny rounded body, sitting, thick clean outline, soft warm palette, "
    "transparent background, single centered character. Keep their most recognizable features "
    "(hairstyle, facial hair, glasses, skin tone, signature clothing/headwear).");

const QString CharacterGenerator::posePromptPrefix = QStringLiteral(
    "Keep this EXACT chibi pixel character identical — same face, same hair/headwear, same "
    "FRONT-FACING forward pose, same proportions and pixel-art style, transparent background. "
    "Change ONLY: ");

const QString CharacterGenerator::blinkPrompt = QStringLiteral(
    "Keep this EXACT chibi pixel character identical — same outfit, same hair/headwear, same "
    "front-facing pose, same everything. Change ONLY: both eyes gently closed in a soft blink.");

const QList<CharacterGenerator::Pose>& CharacterGenerator::moods() {
    static const QList<Pose> poses = {
        {QStringLiteral("coding"),
         QStringLiteral("add small round eyeglasses, a cozy focused look"), true},
        {QStringLiteral("thinking"),
         QStringLiteral("add small round glasses and a little glowing yellow lightbulb floating "
                        "above the head"),
         true},
        {QStringLiteral("meeting"),
         QStringLiteral("wearing a smart dark blazer, sitting up attentively"), true},
        {QStringLiteral("communicating"),
         QStringLiteral("wearing small headphones with a tiny speech bubble floating beside the "
                        "head"),
         true},
        {QStringLiteral("browsing"),
         QStringLiteral("holding a tiny smartphone in both hands, looking at it"), true},
        {QStringLiteral("creating"),
         QStringLiteral("holding a tiny paintbrush and a small artist palette"), true},
        {QStringLiteral("vibing"),
         QStringLiteral("wearing big headphones, eyes happily closed, a small music note floating"),
         false},
        {QStringLiteral("idle"),
         QStringLiteral("eyes closed and head gently drooping, sleepy resting pose, small Zzz "
                        "floating"),
         false},
        {QStringLiteral("pat"),
         QStringLiteral(
             "eyes happily closed in upward curved arcs, big rosy blush on the cheeks, a "
             "content smile"),
         false},
        {QStringLiteral("blink"),
         QStringLiteral("both eyes gently closed in a soft blink, content"), false},
    };
    return poses;
}

CharacterGenerator::CharacterGenerator(Characters& characters, BackendClient& client,
                                       std::function<void(const QString&)> clearSprites,
                                       QObject* parent)
    : QObject(parent)
    , m_characters(characters)
    , m_client(client)
    , m_clearSprites(std::move(clearSprites)) {}

CharacterGenerator::~CharacterGenerator() = default;

QString CharacterGenerator::slug(const QString& name) {
    // Composed first, so "é" typed either way names the same folder.
    const QStringList parts = graphemes(name.normalized(QString::NormalizationForm_C).toLower());
    QString out;
    for (const QString& part : parts)
        out += isLetterOrNumber(part) ? part : QStringLiteral("-");
    out.replace(QStringLiteral("--"), QStringLiteral("-"));
    while (out.startsWith(QLatin1Char('-')))
        out.remove(0, 1);
    while (out.endsWith(QLatin1Char('-')))
        out.chop(1);
    return out.isEmpty() ? QStringLiteral("character") : out;
}

std::optional<QByteArray> CharacterGenerator::png(const QImage& photo) {
    if (photo.isNull())
        return std::nullopt;
    QImage image = photo;
    if (image.width() > maxPhotoSide || image.height() > maxPhotoSide)
        image =
            image.scaled(maxPhotoSide, maxPhotoSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "png").write(image))
        return std::nullopt;
    return bytes;
}

std::optional<QString> CharacterGenerator::makeDir(const QString& id) {
    const QString folder = Characters::userDir(id);
    if (!QDir().mkpath(folder))
        return std::nullopt;
    return folder;
}

QByteArray CharacterGenerator::requestBody(const QString& prompt, const QByteArray& image) {
    const QJsonObject body{
        {QStringLiteral("image"), QString::fromLatin1(image.toBase64())},
        {QStringLiteral("prompt"), prompt},
        {QStringLiteral("size"), QStringLiteral("1024x1024")},
        {QStringLiteral("quality"), QStringLiteral("medium")},
        {QStringLiteral("background"), QStringLiteral("transparent")},
    };
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QString CharacterGenerator::noBackendError() {
    return QStringLiteral("Drawing a character needs a backend, and none is set up: ") +
           BackendSettings::setupHint();
}

QCoro::Task<std::optional<QByteArray>> CharacterGenerator::callBackend(QString prompt,
                                                                       QByteArray image) {
    // Without a backend nothing is sent: the user is told how to set one up.
    const QPointer<CharacterGenerator> self(this);
    const bool backendReady = co_await m_client.ready();
    if (!self)
        co_return std::nullopt;
    if (!backendReady) {
        setError(noBackendError());
        co_return std::nullopt;
    }
    // Base64 of a photo and the JSON around it are megabytes: built and read off this thread.
    QByteArray body = co_await QtConcurrent::run(&CharacterGenerator::requestBody, prompt, image);
    const BackendReply reply =
        co_await m_client.send(BackendEndpoint::generateImage(), std::move(body));
    const Answer answer = co_await QtConcurrent::run(&readAnswer, reply);
    if (!answer.image)
        setError(answer.error);
    co_return answer.image;
}

QString CharacterGenerator::chooseId(const QString& name) {
    const QString base = slug(name);
    QString id = base;
    for (int n = 2; m_characters.dir(id) || claimedIds().contains(id); ++n)
        id = base + QLatin1Char('-') + QString::number(n);
    return id;
}

QCoro::Task<std::optional<QString>> CharacterGenerator::generate(QString name, QImage photo) {
    setBusy(true);
    setError({});
    m_stepsDone = 0;
    Q_EMIT stepsDoneChanged();

    const QString id = chooseId(name);
    claimedIds().insert(id);
    const auto release = qScopeGuard([id] { claimedIds().remove(id); });

    const auto photoPng = co_await QtConcurrent::run(&CharacterGenerator::png, photo);
    if (!photoPng)
        co_return fail(Texts::unreadablePhoto());

    setProgress(Texts::drawing(name));
    const auto neutral = co_await callBackend(basePrompt, *photoPng);
    addSteps(1);
    if (!neutral)
        co_return fail(m_error.isEmpty() ? Texts::generationFailed() : m_error);

    const auto folder = makeDir(id);
    Stored neutralStored = Stored::unprocessable;
    if (folder)
        neutralStored = co_await QtConcurrent::run(&store, *neutral, *folder, Texts::neutralFile());
    if (neutralStored == Stored::unprocessable)
        co_return fail(Texts::unprocessable());
    if (neutralStored == Stored::unsaved)
        co_return fail(Texts::unsaved());

    QStringList failures;
    const qsizetype total = moods().size() + 1;
    for (qsizetype k = 1; k <= moods().size(); ++k) {
        const Pose& pose = moods().at(k - 1);
        setProgress(Texts::pose(pose.name, k, total));
        // Each pose starts from the backend's own neutral picture, not the pixelated file.
        const auto picture = co_await callBackend(posePromptPrefix + pose.change, *neutral);
        addSteps(1);
        // A pose whose file cannot be written still counts as drawn.
        Stored stored = Stored::unprocessable;
        if (picture)
            stored = co_await QtConcurrent::run(&store, *picture, *folder, pose.name);
        if (stored == Stored::unprocessable) {
            failures << pose.name;
            addSteps(pose.blinks ? 1 : 0);
            continue;
        }
        if (!pose.blinks)
            continue;
        setProgress(Texts::blink(pose.name));
        const auto blink = co_await callBackend(blinkPrompt, *picture);
        addSteps(1);
        if (blink)
            co_await QtConcurrent::run(&store, *blink, *folder, Texts::blinkFile(pose.name));
    }

    if (m_clearSprites)
        m_clearSprites(id);
    if (!m_characters.dir(id))
        co_return fail(Texts::unresolved());

    if (failures.isEmpty()) {
        setProgress(Texts::done());
    } else {
        setProgress({});
        setError(Texts::missingPoses(failures.size()));
    }
    setBusy(false);
    co_return id;
}

std::nullopt_t CharacterGenerator::fail(const QString& error) {
    setError(error);
    setBusy(false);
    return std::nullopt;
}

void CharacterGenerator::setBusy(bool busy) {
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void CharacterGenerator::setProgress(const QString& progress) {
    if (m_progress == progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
}

void CharacterGenerator::setError(const QString& error) {
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

void CharacterGenerator::addSteps(int steps) {
    if (steps == 0)
        return;
    m_stepsDone += steps;
    Q_EMIT stepsDoneChanged();
}
