#!/usr/bin/perl
# Reads a set of books with XBase and XBase::Index, independently of the
# engine that wrote them: every table read, every index walked, each entry's
# key compared with its record's field, every record listed exactly once and
# the keys in order. Prints one summary line per file; exits 1 on a fault.
#
# usage: read_books_xbase.pl DIR
use strict;
use warnings;
use XBase;
use XBase::Index;

my $dir = shift @ARGV or die "usage: $0 DIR\n";
chdir $dir or die "$dir: $!\n";

my %indexes = (
  OPTION2 => [qw(OPT2)],
  PLAXON3 => [qw(PLX32 PLX33 PLX34 PLX35)],
  NAMES2  => [qw(NAM21 NAM22 NAM23)],
);
my $faults = 0;
sub fault { print STDERR "@_\n"; $faults++; }
sub trim { my $s = shift; $s = '' unless defined $s; $s =~ s/\s+$//; $s }

for my $name (qw(OPTION2 PLAXON3 NAMES2)) {
  my $table = XBase->new(name => "$name.DBF") or do { fault("$name.DBF: " . XBase->errstr); next };
  my $count = $table->last_record + 1;
  my @records;
  for my $n (0 .. $count - 1) {
    my $hash = $table->get_record_as_hash($n) or do { fault("$name.DBF: record " . ($n + 1) . " unreadable"); next };
    push @records, $hash;
  }
  my $balance = 0;
  if ($name eq 'PLAXON3') {
    $balance += ($_->{NETRECD} || 0) + ($_->{VATRECD} || 0) - ($_->{NETPAID} || 0) - ($_->{VATPAID} || 0)
      for @records;
  }
  printf "%s.DBF records %d fields %d%s\n", $name, $count, scalar($table->field_names),
    $name eq 'PLAXON3' ? sprintf(" balance %.2f", $balance) : '';

  for my $index (@{$indexes{$name}}) {
    my $ndx = XBase::Index->new("$index.NDX") or do { fault("$index.NDX: " . XBase::Index->errstr); next };
    my $field = uc trim($ndx->{key_string});
    unless (grep { $_ eq $field } $table->field_names) {
      fault("$index.NDX: key '$field' is not a field of $name");
      next;
    }
    my $numeric = $table->field_type($field) ne 'C';
    $ndx->prepare_select or do { fault("$index.NDX: " . $ndx->errstr); next };
    my (%seen, $previous, $entries);
    while (my ($key, $recno) = $ndx->fetch) {
      $entries++;
      if ($recno < 1 || $recno > $count) { fault("$index.NDX: entry for record $recno of $count"); next }
      fault("$index.NDX: record $recno listed twice") if $seen{$recno}++;
      my $value = $records[$recno - 1]{$field};
      if ($numeric) {
        $value = 0 unless defined $value;
        fault("$index.NDX: record $recno under $key, field $field is $value") if $key != $value;
        fault("$index.NDX: $key after $previous") if defined $previous && $key < $previous;
      } else {
        fault("$index.NDX: record $recno under '$key', field $field is '$value'")
          if trim($key) ne trim($value);
        fault("$index.NDX: '$key' after '$previous'") if defined $previous && $key lt $previous;
      }
      $previous = $key;
    }
    $entries ||= 0;
    for my $n (1 .. $count) { fault("$index.NDX: record $n missing") unless $seen{$n} }
    printf "%s.NDX entries %d key %s\n", $index, $entries, $field;
  }
}
exit($faults ? 1 : 0);
