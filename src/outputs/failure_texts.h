#pragma once
// The reasons of a failed read or write, in the words of every program's messages.

#include "file_access.h"
#include "output_file.h"

// Std
#include <string_view>

namespace ortin {

// "нет такого файла", "это каталог", "не обычный файл", "нет прав на чтение",
// "ошибка чтения"; empty for None.
std::string_view FailureReasonText(FileFailure reason);

// "диск заполнен", "нет прав на запись", "нет такой папки", "это папка", "на пути
// файл, а не папка", "канал закрыт", "ошибка записи"; empty for None.
std::string_view WriteFailureText(WriteFailure reason);

}  // namespace ortin
