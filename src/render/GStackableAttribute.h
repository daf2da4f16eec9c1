#pragma once
// Stackable attributes: the traversal state that grouping and property nodes push while a walk
// descends. Their elements are pooled per class for the life of the program.

// Deletes every pooled element of the attribute classes; run once at program end.
void GClassFreeAttributeClasses();
