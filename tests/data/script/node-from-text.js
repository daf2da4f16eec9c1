// Run by orvane-script-run, which links no scene: a node read from text cannot be made there.
function make(n) {
    var s = new SFNode('Transform { }');
    return s ? 1 : 0;
}
