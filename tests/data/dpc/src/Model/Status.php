<?php
namespace Shop\Model;

use Shop\Contracts\HasLabel;
use Shop\Support\Logs;

enum Status: string implements HasLabel, \JsonSerializable
{
    use Logs;

    case Open = 'open';
    case Paid = 'paid';

    public function label(): string { return ucfirst($this->value); }
    public function jsonSerialize(): mixed { return $this->value; }
    public function next(?Order $order): ?self { return $order === null ? null : self::Paid; }
}
