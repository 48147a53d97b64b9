#pragma once

#include "TestNote.h"
#include "TestStep.h"
#include "TestTask.h"
#include "platform/store/StoreContainer.h"

// The schema of the test entities: TestNote, TestTask, TestStep.
StoreContainer::Schema testSchema();
