#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// One recognition result. Times are seconds of the audio fed so far.
struct SpeechHypothesis {
    QString text;
    bool final = false;
    QStringList alternatives; // other readings of a final result, best first
    double start = 0;
    double end = 0;
};

// One decoder over one audio stream of 16 kHz mono samples.
class SpeechRecognizer {
public:
    // Called on the thread that feeds or finishes.
    using Results = std::function<void(const SpeechHypothesis&)>;
    virtual ~SpeechRecognizer() = default;
    // From one thread at a time.
    virtual void feed(const float* samples, qsizetype count) = 0;
    // Ends the audio: what is still being heard comes out as a final result.
    virtual void finish() = 0;
};

// The speech models on this computer.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;
    // Whether recognition works at all here.
    virtual bool available() = 0;
    // BCP-47 identifiers of the installed models.
    virtual QStringList languages() = 0;
    // Nothing when the language has no model. The vocabulary primes the
    // decoder as far as it can.
    virtual std::unique_ptr<SpeechRecognizer> make(const QString& language, const QStringList& vocabulary,
                                                   SpeechRecognizer::Results results) = 0;
    // The package that provides a language's model; nothing when the
    // system packages none. Debian ships one model, US English.
    virtual std::optional<QString> packageFor(const QString& language) const {
        if (language.section(u'-', 0, 0).toLower() == u"en")
            return QStringLiteral("pocketsphinx-en-us");
        return std::nullopt;
    }

    // Over PocketSphinx, loaded on first use.
    static SpeechEngine& system();
};
