#pragma once

#include "platform/SpeechRecognizer.h"

// Speech models of PocketSphinx: each folder of the model directory that
// holds an acoustic model, a language model and a dictionary is a language.
class SphinxEngine final : public SpeechEngine {
public:
    // Empty: the system's model folder.
    explicit SphinxEngine(const QString& models = {});
    bool available() override;
    QStringList languages() override;
    std::unique_ptr<SpeechRecognizer> make(const QString& language, const QStringList& vocabulary,
                                           SpeechRecognizer::Results results) override;

private:
    QString folder_;
};
