#include "screens/exams/FormExamPreview.h"
