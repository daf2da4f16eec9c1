#include "scenegraph/SnProtoConnection.h"

RT_IMPLEMENT_TYPE(SnProtoIsConnection, SnConnectionBase)
RT_IMPLEMENT_TYPE(SnProtoEventIsConnection, SnConnectionBase)
RT_IMPLEMENT_TYPE(SnProtoFieldIsConnection, SnConnectionBase)
