// The script interpreter benchmark: plain function declarations that both Orvane's script
// interpreter and node run unchanged.

function loop(n) {
    var s = 0;
    for (var i = 0; i < n; i++) {
        s = s + i;
    }
    return s;
}

function fib(n) {
    if (n < 2)
        return n;
    return fib(n - 1) + fib(n - 2);
}

function strcat(n) {
    var s = '';
    for (var i = 0; i < n; i++) {
        s = s + 'ab';
    }
    return s.length;
}

function array(n) {
    var a = new Array();
    for (var i = 0; i < n; i++) {
        a[i] = i;
    }
    var s = 0;
    for (var j = 0; j < n; j++) {
        s = s + a[j];
    }
    return s;
}
