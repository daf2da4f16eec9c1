/*
 * Constructs the syntax words as static GName objects, top to bottom, because the statics of one
 * source file are initialized in the order of their definitions. Statics in another source file
 * have no fixed order against these, so their initializers can't count on these names being ready.
 */
#include "scenegraph/SnKeyword.h"

// Interned in this order: the columns of the syntax table, left to right.
const GName SnKeyword::null("NULL");
const GName SnKeyword::fields("fields");
const GName SnKeyword::def("DEF");
const GName SnKeyword::use("USE");
const GName SnKeyword::proto("PROTO");
const GName SnKeyword::externProto("EXTERNPROTO");
const GName SnKeyword::route("ROUTE");
const GName SnKeyword::to("TO");
const GName SnKeyword::is("IS");
// Capitalised, since true and false are reserved words in C++.
const GName SnKeyword::True("TRUE");
const GName SnKeyword::False("FALSE");
const GName SnKeyword::field("field");
const GName SnKeyword::exposedField("exposedField");
const GName SnKeyword::at("AT");
const GName SnKeyword::by("BY");
const GName SnKeyword::script("Script");
const GName SnKeyword::protoInstance("ProtoInstance");
const GName SnKeyword::component("COMPONENT");
// The underscore keeps the name apart from the C++ keyword.
const GName SnKeyword::export_("EXPORT");
const GName SnKeyword::import_("IMPORT");
const GName SnKeyword::meta("META");
const GName SnKeyword::eventIn("eventIn");
const GName SnKeyword::eventOut("eventOut");
const GName SnKeyword::profile("PROFILE");
const GName SnKeyword::as("AS");
const GName SnKeyword::initializeOnly("initializeOnly");
const GName SnKeyword::inputOnly("inputOnly");
const GName SnKeyword::outputOnly("outputOnly");
const GName SnKeyword::inputOutput("inputOutput");
