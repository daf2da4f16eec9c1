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

// Sorts n pseudo-random numbers with a recursive quicksort; answers the smallest plus the
// largest, or -1 when the order is wrong.
function sort(n) {
    var a = new Array();
    var x = 1;
    for (var i = 0; i < n; i++) {
        x = (x * 16807) % 2147483647;
        a[i] = x % 1000000;
    }
    quicksort(a, 0, n - 1);
    for (var j = 1; j < n; j++) {
        if (a[j - 1] > a[j])
            return -1;
    }
    return a[0] + a[n - 1];
}

function quicksort(a, lo, hi) {
    if (lo >= hi)
        return 0;
    var p = a[(lo + hi) >> 1];
    var i = lo;
    var j = hi;
    while (i <= j) {
        while (a[i] < p)
            i++;
        while (a[j] > p)
            j--;
        if (i <= j) {
            var t = a[i];
            a[i] = a[j];
            a[j] = t;
            i++;
            j--;
        }
    }
    quicksort(a, lo, j);
    quicksort(a, i, hi);
    return 0;
}
