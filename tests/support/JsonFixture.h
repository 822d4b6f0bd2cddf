#pragma once

#include "model/Json.h"

#include <gtest/gtest.h>

// A parsed JSON text for a test; keep it alive while its values are read.
inline TJsonDoc Doc(const char* text) {
    std::optional<TJsonDoc> doc = TJsonDoc::Parse(QByteArray(text));
    if (!doc) {
        ADD_FAILURE() << "test JSON does not parse: " << text;
        return *TJsonDoc::Parse("null");
    }
    return *doc;
}
